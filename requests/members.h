// The component's dispatch members, as both platform shells offer them.
//
// One table, shared by the Windows automation object (component/) and the
// Linux C interface (front/), so that names, numbers, argument counts and
// routing are decided once:
//   DISPID 0 `search`            search_request, 19 positions
//   DISPID 1 `get_dictionaries`  dictionary_list_request, 2 positions
// A shell converts the host's names and arguments to plain values, asks this
// table which member is meant, runs it and translates the outcome; an
// exception that leaves Member::run is an internal failure, which the shell
// turns into its error report.
//
// Names are matched with the case of ASCII letters ignored and every other
// byte exact (a look-alike letter from another script never matches). The
// invocation flags are those of IDispatch::Invoke: a member runs when the
// method or the property-get flag is set. Constants and pure functions; safe
// on any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "database/database_state.h"
#include "requests/answer.h"
#include "requests/argument.h"

namespace orzu {

inline constexpr int32_t kSearchDispId = 0;
inline constexpr int32_t kGetDictionariesDispId = 1;
// What a name that is not known is given (DISPID_UNKNOWN).
inline constexpr int32_t kUnknownDispId = -1;

// DISPATCH_METHOD, DISPATCH_PROPERTYGET and DISPATCH_PROPERTYPUT.
inline constexpr uint16_t kDispatchMethod = 1;
inline constexpr uint16_t kDispatchPropertyGet = 2;
inline constexpr uint16_t kDispatchPropertyPut = 4;

struct Member {
  std::string_view name;  // lower case
  int32_t dispid;
  // How many positions the member reads; arguments beyond are ignored.
  std::size_t positions;
  // The member's body. Throws on an internal failure (std::exception).
  Answer (*run)(DatabaseState& database, Arguments arguments);
  // The same body for a shell that composes the host's text itself, from
  // the answer's items straight into the block it hands over (see
  // search_request_leaving_text): a found search answer comes without its
  // text. Members whose text is small give `run` here.
  Answer (*run_leaving_text)(DatabaseState& database, Arguments arguments);
};

// Both members, in DISPID order.
std::span<const Member> members();

// The member of that name (case of ASCII letters ignored), or nullptr.
const Member* member_named(std::string_view name);

// The member that IDispatch::Invoke with this DISPID and these flags runs, or
// nullptr (DISP_E_MEMBERNOTFOUND): an unknown DISPID, or neither the method
// nor the property-get flag.
const Member* invoked_member(int32_t dispid, uint16_t flags);

// GetIDsOfNames on plain values. first_name is the first of the names asked
// (nullopt for a null name); dispids has one entry per name. Fills
// dispids[0] with the member's DISPID, or kUnknownDispId and nothing else
// when the first name is unknown; once the first name is known every further
// entry becomes kUnknownDispId, as the members have no named parameters.
// True (S_OK) only for one known name; false is DISP_E_UNKNOWNNAME.
// REQUIRES: !dispids.empty().
bool resolve_member_names(std::optional<std::string_view> first_name, std::span<int32_t> dispids);

}  // namespace orzu
