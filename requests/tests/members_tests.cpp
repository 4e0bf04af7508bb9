#include "requests/members.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace orzu {
namespace {

TEST(MemberTable, ResolvesNamesAsGetIdsOfNamesDoes) {
  struct Case {
    std::optional<std::string> first_name;
    std::size_t names;
    bool known;
    std::vector<int32_t> expected;  // the entries after the call, from 77 each
  };
  const Case cases[] = {
      {"search", 1, true, {0}},           {"SeArCh", 1, true, {0}},
      {"GET_DICTIONARIES", 1, true, {1}}, {"search", 3, false, {0, -1, -1}},  // no named parameters
      {"find", 2, false, {-1, 77}},  // an unknown first name leaves the rest
      {std::nullopt, 1, false, {-1}},     {"searc", 1, false, {-1}},
      {"search\xC4\xB1", 1, false, {-1}}, {"", 1, false, {-1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.first_name.value_or("(null)"));
    std::vector<int32_t> dispids(c.names, 77);
    std::optional<std::string_view> name;
    if (c.first_name) name = *c.first_name;
    EXPECT_EQ(resolve_member_names(name, dispids), c.known);
    EXPECT_EQ(dispids, c.expected);
  }
}

TEST(MemberTable, InvokeRunsAMemberForTheMethodOrPropertyGetFlag) {
  const struct {
    int32_t dispid;
    uint16_t flags;
    const char* expected;  // the member's name, or nullptr for none
  } cases[] = {
      {0, kDispatchMethod, "search"},
      {1, kDispatchPropertyGet, "get_dictionaries"},
      {0, kDispatchMethod | kDispatchPropertyPut, "search"},
      {0, kDispatchPropertyPut, nullptr},
      {0, 8, nullptr},  // put by reference
      {2, kDispatchMethod, nullptr},
      {-1, kDispatchMethod, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.dispid << " with flags " << c.flags);
    const Member* member = invoked_member(c.dispid, c.flags);
    if (c.expected == nullptr) {
      EXPECT_EQ(member, nullptr);
    } else {
      ASSERT_NE(member, nullptr);
      EXPECT_EQ(member->name, c.expected);
    }
  }
  EXPECT_EQ(member_named("search")->positions, 19u);
  EXPECT_EQ(member_named("get_dictionaries")->positions, 2u);
}

}  // namespace
}  // namespace orzu
