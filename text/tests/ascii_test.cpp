#include "text/ascii.h"

#include <gtest/gtest.h>

#include <string>

namespace orzu {
namespace {

TEST(EqualsIgnoringAsciiCase, FoldsAsciiLettersOnly) {
  const struct {
    std::string a;
    std::string b;
    bool expected;
  } cases[] = {
      {"search", "SEARCH", true},
      {"Get_Dictionaries", "get_dictionaries", true},
      {"search", "searc", false},
      {"search", "search ", false},
      {"\xC3\x89", "\xC3\xA9", false},  // É and é: not ASCII letters
      {std::string("se\0rch", 6), std::string("SE\0RCH", 6), true},
      {"", "", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.a + " / " + c.b);
    EXPECT_EQ(equals_ignoring_ascii_case(c.a, c.b), c.expected);
  }
}

TEST(TrimAsciiWhiteSpace, TakesTheSixBytesFromBothEnds) {
  EXPECT_EQ(trim_ascii_white_space(" \t\n\v\f\r12 \r\n"), "12");
  EXPECT_EQ(trim_ascii_white_space("a b"), "a b");
  EXPECT_EQ(trim_ascii_white_space("\xA0x\xA0"), "\xA0x\xA0");  // no-break space is not ASCII
  EXPECT_EQ(trim_ascii_white_space(" \t "), "");
}

}  // namespace
}  // namespace orzu
