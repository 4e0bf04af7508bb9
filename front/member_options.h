// The options each member takes, as the C interface describes them
// (velmoraorzu_option_* in velmoraorzu.h).
//
// Built once from the tables the requests read (kSearchOptionFields and the
// argument positions), so that the names, kinds, words, defaults and
// positions a host is told are the ones the members use:
//   search            the 18 fields of SearchOptions, positions 1 to 18;
//   get_dictionaries  alphabet and diacritic_form, positions 0 and 1, with
//                     the words and defaults of the search fields of the same
//                     names.
// The table is built on first use (thread-safe) and never changes; its texts
// live as long as the library.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace orzu::front {

struct MemberOption {
  std::string name;
  int32_t kind;  // VELMORAORZU_ARGUMENT_INT32, _BOOL or _TEXT
  uint32_t position;
  std::string default_text;        // "140", "false", "exact_match"
  std::vector<std::string> words;  // TEXT options only
};

// The options of the member with this DISPID, in position order; nullptr for
// an unknown DISPID.
const std::vector<MemberOption>* member_options(int32_t dispid);

}  // namespace orzu::front
