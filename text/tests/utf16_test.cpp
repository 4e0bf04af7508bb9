#include <gtest/gtest.h>

#include <string>

#include "text/utf16.h"

namespace orzu {
namespace {

using namespace std::string_literals;

TEST(Utf16, WellFormedTextRoundTrips) {
  const std::string texts[] = {"",
                               "orzu",
                               "casă ȘȚșț ŞŢşţ",
                               "\xF0\x9F\x93\x96 carte",
                               "a\0b"s,
                               "\xEF\xBF\xBF\xF4\x8F\xBF\xBF"};
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    EXPECT_EQ(utf16_to_utf8(utf8_to_utf16(text)), text);
  }
  EXPECT_EQ(utf8_to_utf16("ă\xF0\x9F\x93\x96"), u"ă\U0001F4D6");
}

TEST(Utf16, IllFormedUtf8IsReplacedPerMaximalSubpart) {
  const std::string replacement = "\xEF\xBF\xBD";
  struct Case {
    std::string input;
    std::string expected;
  };
  const Case cases[] = {
      {"a\x80z", "a" + replacement + "z"},                        // stray continuation
      {"\xC3", replacement},                                      // cut at the end
      {"\xE2\x82z", replacement + "z"},                           // cut in the middle
      {"\xC0\xAF", replacement + replacement},                    // overlong
      {"\xE0\x80\x80", replacement + replacement + replacement},  // overlong, 3 bytes
      {"\xED\xA0\x80", replacement + replacement + replacement},  // encoded surrogate
      {"\xF4\x90\x80\x80", replacement + replacement + replacement + replacement},
      {"\xFF", replacement},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.input));
    EXPECT_EQ(utf16_to_utf8(utf8_to_utf16(c.input)), c.expected);
  }
}

TEST(Utf16, LoneSurrogatesAreReplaced) {
  EXPECT_EQ(utf16_to_utf8(u"a\xD800z"), "a\xEF\xBF\xBDz");
  EXPECT_EQ(utf16_to_utf8(u"\xDC00\xD800"), "\xEF\xBF\xBD\xEF\xBF\xBD");
  EXPECT_EQ(utf16_to_utf8(u"\xD83D\xDCD6"), "\xF0\x9F\x93\x96");
}

TEST(Utf16, UpToFirstNul) {
  EXPECT_EQ(up_to_first_nul(u"ab\0cd"s), u"ab");
  EXPECT_EQ(up_to_first_nul(u"abc"), u"abc");
}

}  // namespace
}  // namespace orzu
