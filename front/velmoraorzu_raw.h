/*
 * velmoraorzu_raw.h: an entry of libvelmoraorzu.so that the component does
 * not have, for the `orzu` command and for dictionary maintainers.
 *
 * velmoraorzu_call_search_raw and velmoraorzu_search_raw run `search` (same
 * arguments, answers, ownership and statuses as velmoraorzu_call, and as
 * velmoraorzu_invoke with DISPID 0 and VELMORAORZU_DISPATCH_METHOD) but hand
 * the text to the search engine as given, without the input filter that
 * keeps only the first word. The engine's explicit forms therefore take
 * effect:
 *   "def:12"  the definition numbered 12;
 *   "def:TEXT" TEXT searched inside the definitions;
 *   "cuv:7"   the definitions of the headword numbered 7;
 *   "/RE/"    headwords matching the regular expression RE;
 *   "ca*", "c?sa" headwords matching the wildcards (* any run, ? one letter).
 * Hosts of the component never reach these forms; answers may differ from
 * the component's for the same text.
 *
 * Not installed: these are the project's own entries. The library exports
 * them under a version node of their own, VELMORAORZU_RAW_1
 * (front/velmoraorzu.map), outside the promise of the public ABI.
 */
#ifndef VELMORAORZU_RAW_H
#define VELMORAORZU_RAW_H

#include <velmoraorzu/velmoraorzu.h>

#ifdef __cplusplus
extern "C" {
#endif

velmoraorzu_status velmoraorzu_call_search_raw(velmoraorzu_object* object,
                                               const velmoraorzu_argument* arguments,
                                               uint32_t argument_count, velmoraorzu_answer** answer,
                                               velmoraorzu_exception_info* exception);

velmoraorzu_status velmoraorzu_search_raw(velmoraorzu_object* object,
                                          const velmoraorzu_argument* arguments,
                                          uint32_t argument_count, char** answer,
                                          size_t* answer_length,
                                          velmoraorzu_exception_info* exception);

#ifdef __cplusplus
}
#endif

#endif /* VELMORAORZU_RAW_H */
