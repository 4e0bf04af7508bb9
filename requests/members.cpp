#include "requests/members.h"

#include <array>
#include <cassert>

#include "requests/requests.h"
#include "text/ascii.h"

namespace orzu {
namespace {

constexpr std::array<Member, 2> kMembers = {{
    {"search", kSearchDispId, kSearchPositions, &search_request, &search_request_leaving_text},
    {"get_dictionaries", kGetDictionariesDispId, kDictionaryListPositions, &dictionary_list_request,
     &dictionary_list_request},
}};

}  // namespace

std::span<const Member> members() { return kMembers; }

const Member* member_named(std::string_view name) {
  for (const Member& member : kMembers) {
    if (equals_ignoring_ascii_case(name, member.name)) return &member;
  }
  return nullptr;
}

const Member* invoked_member(int32_t dispid, uint16_t flags) {
  if ((flags & (kDispatchMethod | kDispatchPropertyGet)) == 0) return nullptr;
  for (const Member& member : kMembers) {
    if (member.dispid == dispid) return &member;
  }
  return nullptr;
}

bool resolve_member_names(std::optional<std::string_view> first_name, std::span<int32_t> dispids) {
  assert(!dispids.empty());
  const Member* member = first_name ? member_named(*first_name) : nullptr;
  if (member == nullptr) {
    dispids[0] = kUnknownDispId;
    return false;
  }
  dispids[0] = member->dispid;
  for (std::size_t i = 1; i < dispids.size(); ++i) dispids[i] = kUnknownDispId;
  return dispids.size() == 1;
}

}  // namespace orzu
