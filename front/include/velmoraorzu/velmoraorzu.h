/*
 * velmoraorzu.h: the dictionary component's C interface on Linux
 * (libvelmoraorzu.so).
 *
 * The same two members as the Windows automation object, `search` (DISPID 0)
 * and `get_dictionaries` (DISPID 1), with the same names, numbering, argument
 * rules, answer texts and status numbers, for hosts without OLE Automation.
 * A call is made in one of two ways:
 *   velmoraorzu_call    gives an answer object: the text, what happened (an
 *                       outcome) and the items the text was made of;
 *   velmoraorzu_invoke  gives the text alone, as IDispatch::Invoke does.
 * Both run the same member on the same arguments and give the same text.
 *
 *   velmoraorzu_object* orzu = velmoraorzu_create();
 *   velmoraorzu_argument word = {VELMORAORZU_ARGUMENT_TEXT, 0, 0, "casă", 0};
 *   velmoraorzu_answer* answer = NULL;
 *   if (velmoraorzu_call(orzu, VELMORAORZU_DISPID_SEARCH, &word, 1, &answer, NULL) ==
 *       VELMORAORZU_S_OK) {
 *     size_t length = 0;
 *     const char* text = velmoraorzu_answer_text(answer, &length);
 *     if (velmoraorzu_answer_outcome(answer) == VELMORAORZU_OUTCOME_FOUND) ...
 *     velmoraorzu_answer_free(answer);
 *   }
 *   velmoraorzu_release(orzu);
 *
 * Objects. velmoraorzu_create() and velmoraorzu_create_with_database() make
 * an object with one reference; every velmoraorzu_add_ref() needs a matching
 * velmoraorzu_release(), and the last release destroys the object and closes
 * its database. Each object opens the dictionary on its first request and
 * keeps the outcome for its life: a database that could not be opened is not
 * tried again by that object (the answer is the stored message), while a new
 * object tries again.
 *
 * The database file of an object made by velmoraorzu_create(), decided when
 * the object opens its database, in this order: the file named by the
 * environment variable "VELMORAORZU_DB_PATH" when it is set and not empty;
 * the file "orzu" in the directory that holds libvelmoraorzu.so (its real
 * file, links followed) when there is one; the installed dictionary
 * <prefix>/share/velmoraorzu/orzu, found from the library's own directory,
 * when there is one; otherwise the open fails, and the message names the
 * file beside the library. An object made by
 * velmoraorzu_create_with_database() opens the file it was given and reads no
 * environment.
 *
 * Texts are UTF-8. Ill-formed UTF-8 is read leniently, never rejected.
 * Texts going in are either NUL-terminated or given with their length (and
 * may then hold NUL bytes, as a BSTR may); texts coming out always come with
 * their length and are NUL-terminated as well, so that a caller who knows the
 * text holds no NUL may ignore the length.
 *
 * Pointers. Every pointer passed in is borrowed for the call only. Every
 * pointer handed out says at its function who owns it and how long it stays
 * valid: answer texts of velmoraorzu_invoke and answer objects belong to the
 * caller, who frees them with the function named there; texts read from an
 * answer object belong to it; the version and the option table are static.
 *
 * Errors never cross this interface as C++ exceptions: every failure inside
 * a member becomes VELMORAORZU_DISP_E_EXCEPTION with the fixed texts below.
 * Ordinary outcomes (no text, database not opened, nothing found) are
 * answers with VELMORAORZU_S_OK.
 *
 * Threads: an object may be used from any number of threads at once,
 * including its first request; reference counts change atomically. An answer
 * object is never changed after it is made: any number of threads may read
 * it at once, and it is freed once, after the last read. No function takes a
 * lock of its own; the functions that take no object are pure.
 *
 * ABI: the library's SONAME carries its major version. Within one major
 * version functions and enumeration values are only added, the structures'
 * layouts stay as they are, and every numbered constant keeps its number.
 */
#ifndef VELMORAORZU_H
#define VELMORAORZU_H

#include <stddef.h>
#include <stdint.h>

#include <velmoraorzu/velmoraorzu_version.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Status numbers: the automation (HRESULT) values, as signed 32-bit. */
typedef int32_t velmoraorzu_status;
#define VELMORAORZU_S_OK ((velmoraorzu_status)0)
#define VELMORAORZU_E_POINTER ((velmoraorzu_status)0x80004003)
#define VELMORAORZU_E_FAIL ((velmoraorzu_status)0x80004005)
#define VELMORAORZU_E_INVALIDARG ((velmoraorzu_status)0x80070057)
#define VELMORAORZU_DISP_E_MEMBERNOTFOUND ((velmoraorzu_status)0x80020003)
#define VELMORAORZU_DISP_E_UNKNOWNNAME ((velmoraorzu_status)0x80020006)
#define VELMORAORZU_DISP_E_EXCEPTION ((velmoraorzu_status)0x80020009)

/* Member numbers, and the number given to a name that is not known. */
#define VELMORAORZU_DISPID_SEARCH 0
#define VELMORAORZU_DISPID_GET_DICTIONARIES 1
#define VELMORAORZU_DISPID_UNKNOWN (-1)

/* Invocation flags, as DISPATCH_METHOD, DISPATCH_PROPERTYGET and
 * DISPATCH_PROPERTYPUT. A member runs when METHOD or PROPERTYGET is set. */
#define VELMORAORZU_DISPATCH_METHOD 1u
#define VELMORAORZU_DISPATCH_PROPERTYGET 2u
#define VELMORAORZU_DISPATCH_PROPERTYPUT 4u

/* The fixed texts of an internal error. */
#define VELMORAORZU_EXCEPTION_SOURCE "Velmora.ORZU"
#define VELMORAORZU_EXCEPTION_DESCRIPTION "Eroare interna in Velmora.ORZU."

/* What a call's answer is (velmoraorzu_answer_outcome):
 *   FOUND                 definitions (search), or the list of dictionaries
 *                         (get_dictionaries; possibly empty);
 *   NOTHING_FOUND         search found nothing: the text is a not-found
 *                         message;
 *   NO_TEXT               search had no text, or nothing of it was left after
 *                         the input filter: the empty-text message;
 *   DATABASE_UNAVAILABLE  the dictionary could not be opened: the message
 *                         naming the path tried.
 * An internal failure is not an outcome but VELMORAORZU_DISP_E_EXCEPTION. */
typedef enum velmoraorzu_outcome {
  VELMORAORZU_OUTCOME_FOUND = 0,
  VELMORAORZU_OUTCOME_NOTHING_FOUND = 1,
  VELMORAORZU_OUTCOME_NO_TEXT = 2,
  VELMORAORZU_OUTCOME_DATABASE_UNAVAILABLE = 3
} velmoraorzu_outcome;

typedef struct velmoraorzu_object velmoraorzu_object;
typedef struct velmoraorzu_answer velmoraorzu_answer;

/* One positional argument. An absent argument takes its default, like an
 * omitted, empty or null VARIANT. A text is NUL-terminated (kind TEXT) or
 * holds exactly text_length bytes, NUL bytes included (kind
 * TEXT_WITH_LENGTH); both are the same kind of value to the members. A value
 * of one kind given where another is read is converted:
 *   int32 -> bool: not 0;                 int32 -> text: decimal;
 *   bool  -> int32: -1 or 0;              bool  -> text: "-1" or "0";
 *   text  -> int32: optional white space and sign, decimal digits, within
 *                   the 32-bit range ("12", " -3 "); anything else fails;
 *   text  -> bool: "true"/"false" in any case, or a decimal number (true when
 *                  not zero); anything else fails.
 * A conversion that fails, and a kind number not listed here, give the
 * position's default. A text argument with a NULL pointer is the empty text,
 * whatever its length. */
typedef enum velmoraorzu_argument_kind {
  VELMORAORZU_ARGUMENT_ABSENT = 0,
  VELMORAORZU_ARGUMENT_INT32 = 1,
  VELMORAORZU_ARGUMENT_BOOL = 2,
  VELMORAORZU_ARGUMENT_TEXT = 3,
  VELMORAORZU_ARGUMENT_TEXT_WITH_LENGTH = 4
} velmoraorzu_argument_kind;

typedef struct velmoraorzu_argument {
  int32_t kind;        /* a velmoraorzu_argument_kind */
  int32_t int32_value; /* kind INT32 */
  int32_t bool_value;  /* kind BOOL: not 0 is true */
  const char* text;    /* kinds TEXT and TEXT_WITH_LENGTH: UTF-8, borrowed */
  size_t text_length;  /* kind TEXT_WITH_LENGTH: the bytes of text */
} velmoraorzu_argument;

/* Filled on VELMORAORZU_DISP_E_EXCEPTION, like EXCEPINFO: scode E_FAIL,
 * wcode 0, and the two fixed texts (static strings: do not free them). */
typedef struct velmoraorzu_exception_info {
  uint16_t wcode;
  velmoraorzu_status scode;
  const char* source;      /* VELMORAORZU_EXCEPTION_SOURCE */
  const char* description; /* VELMORAORZU_EXCEPTION_DESCRIPTION */
} velmoraorzu_exception_info;

/* ---- The library ------------------------------------------------------- */

/* The library's version, "MAJOR.MINOR.PATCH" (the SONAME carries MAJOR). A
 * static string: never NULL, never freed. The version of this header is
 * VELMORAORZU_VERSION and VELMORAORZU_VERSION_NUMBER (velmoraorzu_version.h);
 * the library's is the same or a later one of the same major version. */
const char* velmoraorzu_version(void);

/* ---- Objects ------------------------------------------------------------ */

/* A new object with one reference, owned by the caller (who gives it up with
 * velmoraorzu_release), its database not yet opened, that finds its
 * dictionary by the environment variable or beside the library (above);
 * NULL when memory is short. Safe from any thread. */
velmoraorzu_object* velmoraorzu_create(void);

/* A new object with one reference that opens the dictionary file
 * database_path (UTF-8, NUL-terminated, copied: the caller keeps its
 * string), used as given: relative to the current directory when relative,
 * never looked up elsewhere. A path that cannot be opened (a missing file,
 * one whose bytes are not UTF-8) gives the open-error answer naming it. A
 * NULL path gives what velmoraorzu_create() gives. Ownership and threads as
 * for velmoraorzu_create(); NULL when memory is short. */
velmoraorzu_object* velmoraorzu_create_with_database(const char* database_path);

/* The new reference count. A NULL object gives 0 and does nothing. Safe
 * from any thread at any time while the caller holds a reference. */
uint32_t velmoraorzu_add_ref(velmoraorzu_object* object);
/* Gives up one reference and returns the new count; at 0 the object is
 * destroyed, so the caller must not use it again unless it holds another
 * reference, and no call on it may still be running in another thread. A
 * NULL object gives 0 and does nothing. Answers already made outlive their
 * object. */
uint32_t velmoraorzu_release(velmoraorzu_object* object);

/* Looks up member names, ignoring the case of letters ("SEARCH",
 * "Get_Dictionaries"). names (NUL-terminated UTF-8) and dispids hold
 * name_count entries.
 *   - NULL names, NULL dispids or name_count 0: VELMORAORZU_E_INVALIDARG.
 *   - First name unknown (or NULL): dispids[0] = -1, the rest untouched,
 *     VELMORAORZU_DISP_E_UNKNOWNNAME.
 *   - First name known: dispids[0] = its DISPID; S_OK when it is the only
 *     name, otherwise every further entry is -1 (the members have no named
 *     parameters) and the status is VELMORAORZU_DISP_E_UNKNOWNNAME.
 * object may be NULL: the names do not depend on it. Safe from any thread. */
velmoraorzu_status velmoraorzu_get_ids_of_names(velmoraorzu_object* object,
                                                const char* const* names, uint32_t name_count,
                                                int32_t* dispids);

/* ---- Calls with an answer object ---------------------------------------- */

/* Calls member dispid with arguments, which holds argument_count entries in
 * position order (position 0, the search text, first: the reverse of
 * DISPPARAMS); positions beyond the member's last are ignored. arguments may
 * be NULL when argument_count is 0.
 *
 * On VELMORAORZU_S_OK, *answer receives a new answer object that the caller
 * owns and frees with velmoraorzu_answer_free. On every other status *answer
 * is set to NULL (when answer is not NULL). The arguments and their texts are
 * read during the call only. Any number of threads may call on one object at
 * once.
 *
 * Statuses:
 *   VELMORAORZU_E_POINTER             object or answer is NULL;
 *   VELMORAORZU_DISP_E_MEMBERNOTFOUND a DISPID other than 0 and 1;
 *   VELMORAORZU_E_INVALIDARG          arguments NULL with argument_count > 0;
 *   VELMORAORZU_DISP_E_EXCEPTION      an internal failure inside the member
 *                                     (a statement the database refuses,
 *                                     memory exhausted); *exception, when
 *                                     given, is filled as described above,
 *                                     and written on this status only. */
velmoraorzu_status velmoraorzu_call(velmoraorzu_object* object, int32_t dispid,
                                    const velmoraorzu_argument* arguments, uint32_t argument_count,
                                    velmoraorzu_answer** answer,
                                    velmoraorzu_exception_info* exception);

/* A velmoraorzu_outcome; -1 for a NULL answer. The readers of an answer
 * (this one and the four below) change nothing and may run in any number of
 * threads at once, until the answer is freed. */
int32_t velmoraorzu_answer_outcome(const velmoraorzu_answer* answer);

/* The answer's text, exactly what velmoraorzu_invoke gives for the same call:
 * owned by the answer and valid until it is freed, NUL-terminated, never NULL
 * for an answer ("" when nothing is to be said: an empty list of
 * dictionaries). *length, when length is not NULL, receives its length in
 * bytes (the text may hold NUL bytes taken from the dictionary). A NULL
 * answer gives NULL and a length of 0. */
const char* velmoraorzu_answer_text(const velmoraorzu_answer* answer, size_t* length);

/* The items the text was composed from: the definitions of a search that
 * found something (in answer order), the dictionaries of get_dictionaries
 * (in number order); no items for any other outcome, or a NULL answer. */
size_t velmoraorzu_answer_item_count(const velmoraorzu_answer* answer);

/* The fields of an item, each a text or a number:
 *   a definition (search):
 *     TEXT                    text:   the definition, formatted as in the answer
 *     SOURCE_ID               number: its dictionary's number (0 if none)
 *     SOURCE_NAME             text:   its dictionary, named as source_label chose
 *     USER                    text:   the name of its author ("" if none)
 *   a dictionary (get_dictionaries):
 *     DICTIONARY_ID           number: what search's source_id takes
 *     DICTIONARY_SHORT_NAME   text
 *     DICTIONARY_NAME         text
 * Texts are in the output form the call asked for (diacritics, alphabet). */
typedef enum velmoraorzu_item_field {
  VELMORAORZU_ITEM_TEXT = 0,
  VELMORAORZU_ITEM_SOURCE_ID = 1,
  VELMORAORZU_ITEM_SOURCE_NAME = 2,
  VELMORAORZU_ITEM_USER = 3,
  VELMORAORZU_ITEM_DICTIONARY_ID = 4,
  VELMORAORZU_ITEM_DICTIONARY_SHORT_NAME = 5,
  VELMORAORZU_ITEM_DICTIONARY_NAME = 6
} velmoraorzu_item_field;

/* A text field of item index: owned by the answer, valid until it is freed,
 * NUL-terminated; *length (when length is not NULL) receives its length in
 * bytes. NULL, and a length of 0, when the answer is NULL, index is not below
 * the item count, or the item has no such text field. */
const char* velmoraorzu_answer_item_text(const velmoraorzu_answer* answer, size_t index,
                                         int32_t field, size_t* length);

/* A number field of item index: 1 and *value (when value is not NULL) set
 * when the item has it, 0 and *value untouched when the answer is NULL, index
 * is not below the item count, or the item has no such number field. */
int32_t velmoraorzu_answer_item_number(const velmoraorzu_answer* answer, size_t index,
                                       int32_t field, int32_t* value);

/* Frees an answer object, after which no text read from it may be used;
 * NULL is allowed. Not while another thread still reads the answer. */
void velmoraorzu_answer_free(velmoraorzu_answer* answer);

/* ---- Calls as IDispatch::Invoke ----------------------------------------- */

/* Calls a member as velmoraorzu_call does and gives its text alone, with the
 * flags of IDispatch::Invoke.
 *
 * On VELMORAORZU_S_OK and a non-NULL answer, *answer receives a new
 * NUL-terminated UTF-8 text that the caller owns and frees with
 * velmoraorzu_free_text, and a non-NULL answer_length its length in bytes
 * (the answer may hold NUL bytes taken from the dictionary). The member runs
 * also when answer is NULL. Threads as for velmoraorzu_call.
 *
 * Statuses: those of velmoraorzu_call, except that a NULL answer is allowed
 * and that VELMORAORZU_DISP_E_MEMBERNOTFOUND also comes of flags holding
 * neither METHOD nor PROPERTYGET. *answer and *answer_length are written only
 * on VELMORAORZU_S_OK; *exception only on VELMORAORZU_DISP_E_EXCEPTION. */
velmoraorzu_status velmoraorzu_invoke(velmoraorzu_object* object, int32_t dispid, uint16_t flags,
                                      const velmoraorzu_argument* arguments,
                                      uint32_t argument_count, char** answer, size_t* answer_length,
                                      velmoraorzu_exception_info* exception);

/* Frees a text of velmoraorzu_invoke, once; NULL is allowed. */
void velmoraorzu_free_text(char* text);

/* ---- The members' options ----------------------------------------------- */

/* The options a member takes after its fixed arguments, so that a host can
 * offer them by name without keeping its own copy: for search the 18 options
 * at positions 1 to 18 (source_id, result_order, ..., max_results), for
 * get_dictionaries alphabet and diacritic_form at positions 0 and 1. index
 * counts from 0 in position order. Every text is static (never NULL where a
 * value is given, never freed).
 *
 * The kind is the argument kind the member reads there: INT32, BOOL, or TEXT
 * for an option that takes one of a list of words. A word option given a word
 * outside its list, like any value that cannot be read, takes its default. */

/* The number of options; 0 for an unknown DISPID. */
uint32_t velmoraorzu_option_count(int32_t dispid);

/* The option's name ("max_results"); NULL for an unknown DISPID or an index
 * not below the count. */
const char* velmoraorzu_option_name(int32_t dispid, uint32_t index);

/* VELMORAORZU_ARGUMENT_INT32, _BOOL or _TEXT; VELMORAORZU_ARGUMENT_ABSENT for
 * an unknown DISPID or an index not below the count. */
int32_t velmoraorzu_option_kind(int32_t dispid, uint32_t index);

/* The argument position the option fills; 0 when there is no such option. */
uint32_t velmoraorzu_option_position(int32_t dispid, uint32_t index);

/* The default as text: decimal for INT32 ("140"), "true" or "false" for
 * BOOL, the word for TEXT; NULL when there is no such option. */
const char* velmoraorzu_option_default(int32_t dispid, uint32_t index);

/* The word_index-th accepted word of a TEXT option, in the order the
 * component lists them ("exact_match", "dictionary"); NULL past the last
 * word, for options of the other kinds, and when there is no such option. */
const char* velmoraorzu_option_word(int32_t dispid, uint32_t index, uint32_t word_index);

#ifdef __cplusplus
}
#endif

#endif /* VELMORAORZU_H */
