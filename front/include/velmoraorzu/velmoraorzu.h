/*
 * velmoraorzu.h: the dictionary component's C interface on Linux
 * (libvelmoraorzu.so).
 *
 * The same two members as the Windows automation object, `search` (DISPID 0)
 * and `get_dictionaries` (DISPID 1), with the same names, numbering, argument
 * rules, answer texts and status numbers, for hosts without OLE Automation.
 *
 * Objects. velmoraorzu_create() makes an object with one reference; every
 * velmoraorzu_add_ref() needs a matching velmoraorzu_release(), and the last
 * release destroys the object and closes its database. Each object opens the
 * dictionary on its first request and keeps the outcome for its life: a
 * database that could not be opened is not tried again by that object (the
 * answer is the stored message), while a new object tries again.
 *
 * The database file: the environment variable "VELMORAORZU_DB_PATH" when it
 * is set and not empty (read when an object opens its database), otherwise
 * the file "orzu" in the directory that holds libvelmoraorzu.so.
 *
 * Texts are UTF-8 and NUL-terminated. Ill-formed UTF-8 is read leniently,
 * never rejected.
 *
 * Errors never cross this interface as C++ exceptions: every failure inside
 * a member becomes VELMORAORZU_DISP_E_EXCEPTION with the fixed texts below.
 * Ordinary outcomes (no text, database not opened, nothing found) are
 * answers with VELMORAORZU_S_OK.
 *
 * Threads: an object may be used from any number of threads at once,
 * including its first request; reference counts change atomically. No
 * function takes a lock of its own.
 */
#ifndef VELMORAORZU_H
#define VELMORAORZU_H

#include <stddef.h>
#include <stdint.h>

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

typedef struct velmoraorzu_object velmoraorzu_object;

/* One positional argument. An absent argument takes its default, like an
 * omitted, empty or null VARIANT. A value of one kind given where another is
 * read is converted:
 *   int32 -> bool: not 0;                 int32 -> text: decimal;
 *   bool  -> int32: -1 or 0;              bool  -> text: "-1" or "0";
 *   text  -> int32: optional white space and sign, decimal digits, within
 *                   the 32-bit range ("12", " -3 "); anything else fails;
 *   text  -> bool: "true"/"false" in any case, or a decimal number (true when
 *                  not zero); anything else fails.
 * A conversion that fails, and a kind number not listed here, give the
 * position's default. A text argument with a NULL pointer is the empty text. */
typedef enum velmoraorzu_argument_kind {
  VELMORAORZU_ARGUMENT_ABSENT = 0,
  VELMORAORZU_ARGUMENT_INT32 = 1,
  VELMORAORZU_ARGUMENT_BOOL = 2,
  VELMORAORZU_ARGUMENT_TEXT = 3
} velmoraorzu_argument_kind;

typedef struct velmoraorzu_argument {
  int32_t kind;        /* a velmoraorzu_argument_kind */
  int32_t int32_value; /* kind INT32 */
  int32_t bool_value;  /* kind BOOL: not 0 is true */
  const char* text;    /* kind TEXT: UTF-8, NUL-terminated, borrowed */
} velmoraorzu_argument;

/* Filled on VELMORAORZU_DISP_E_EXCEPTION, like EXCEPINFO: scode E_FAIL,
 * wcode 0, and the two fixed texts (static strings: do not free them). */
typedef struct velmoraorzu_exception_info {
  uint16_t wcode;
  velmoraorzu_status scode;
  const char* source;      /* VELMORAORZU_EXCEPTION_SOURCE */
  const char* description; /* VELMORAORZU_EXCEPTION_DESCRIPTION */
} velmoraorzu_exception_info;

/* A new object with one reference, its database not yet opened; NULL when
 * memory is short. */
velmoraorzu_object* velmoraorzu_create(void);

/* The new reference count. A NULL object gives 0 and does nothing. */
uint32_t velmoraorzu_add_ref(velmoraorzu_object* object);
/* The new reference count; at 0 the object is destroyed. */
uint32_t velmoraorzu_release(velmoraorzu_object* object);

/* Looks up member names, ignoring the case of letters ("SEARCH",
 * "Get_Dictionaries"). names and dispids hold name_count entries.
 *   - NULL names, NULL dispids or name_count 0: VELMORAORZU_E_INVALIDARG.
 *   - First name unknown (or NULL): dispids[0] = -1, the rest untouched,
 *     VELMORAORZU_DISP_E_UNKNOWNNAME.
 *   - First name known: dispids[0] = its DISPID; S_OK when it is the only
 *     name, otherwise every further entry is -1 (the members have no named
 *     parameters) and the status is VELMORAORZU_DISP_E_UNKNOWNNAME.
 * object may be NULL: the names do not depend on it. */
velmoraorzu_status velmoraorzu_get_ids_of_names(velmoraorzu_object* object,
                                                const char* const* names, uint32_t name_count,
                                                int32_t* dispids);

/* Calls a member. arguments holds argument_count entries in position order
 * (position 0, the search text, first: the reverse of DISPPARAMS); positions
 * beyond a member's last are ignored. arguments may be NULL when
 * argument_count is 0.
 *
 * On VELMORAORZU_S_OK and a non-NULL answer, *answer receives a new
 * NUL-terminated UTF-8 text that the caller frees with velmoraorzu_free_text,
 * and a non-NULL answer_length its length in bytes (the answer may hold NUL
 * bytes taken from the dictionary). The answer is "" when nothing is to be
 * said (an empty list of dictionaries). The member runs also when answer is
 * NULL.
 *
 * Statuses:
 *   VELMORAORZU_E_POINTER             object is NULL;
 *   VELMORAORZU_DISP_E_MEMBERNOTFOUND neither METHOD nor PROPERTYGET in
 *                                     flags, or a DISPID other than 0 and 1;
 *   VELMORAORZU_E_INVALIDARG          arguments NULL with argument_count > 0;
 *   VELMORAORZU_DISP_E_EXCEPTION      an internal failure inside the member
 *                                     (a statement the database refuses,
 *                                     memory exhausted); *exception, when
 *                                     given, is filled as described above.
 * *answer and *answer_length are written only on VELMORAORZU_S_OK; *exception
 * only on VELMORAORZU_DISP_E_EXCEPTION. */
velmoraorzu_status velmoraorzu_invoke(velmoraorzu_object* object, int32_t dispid, uint16_t flags,
                                      const velmoraorzu_argument* arguments,
                                      uint32_t argument_count, char** answer, size_t* answer_length,
                                      velmoraorzu_exception_info* exception);

/* Frees an answer; NULL is allowed. */
void velmoraorzu_free_text(char* text);

#ifdef __cplusplus
}
#endif

#endif /* VELMORAORZU_H */
