#include "text/utf8.h"

#include <gtest/gtest.h>

namespace orzu {
namespace {

TEST(Utf8Decode, ReadsBadBytesAsLatin1AndNeverDropsOne) {
  struct Case {
    std::string bytes;
    CodePoints expected;
  };
  const Case cases[] = {
      {"\xC3\xA9", {0xE9}},
      {"\xE9", {0xE9}},
      {"\xC3\x41", {0xC3, 0x41}},
      {"\x80", {0x80}},
      {"a\xC3", {0x61, 0xC3}},
      {std::string("\xC0\x80", 2), {0x00}},
      {"\xE2\x80\xA2", {0x2022}},
      {"\xF0\x9F\x98\x80", {0x1F600}},
      // A cut sequence gives up at the lead byte only: decoding resumes at
      // the byte after it.
      {"\xE2\x80"
       "a",
       {0xE2, 0x80, 0x61}},
      {"\xE2\x80", {0xE2, 0x80}},
      {"\xF8\xFF", {0xF8, 0xFF}},
      {"", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.bytes));
    EXPECT_EQ(utf8_decode(c.bytes), c.expected);
  }
}

TEST(Utf8Encode, WritesOneToFourBytes) {
  EXPECT_EQ(utf8_encode({0x219}), "\xC8\x99");
  EXPECT_EQ(utf8_encode({0x1F600}), "\xF0\x9F\x98\x80");
  EXPECT_EQ(utf8_encode({0x61, 0xE9, 0x2022}), "a\xC3\xA9\xE2\x80\xA2");
  const std::string valid = "Ştiinţă, școală € \xF0\x9F\x98\x80";
  EXPECT_EQ(utf8_encode(utf8_decode(valid)), valid);
}

TEST(FirstInvalidUtf8Offset, FindsTheFirstByteOfAnIllFormedSequence) {
  const struct {
    std::string text;
    std::optional<std::size_t> expected;
  } cases[] = {
      {"casă ș 😀", std::nullopt},
      {"", std::nullopt},
      {"ab\xE9", 2},            // a Latin-1 byte
      {"a\xC3", 1},             // cut short
      {"\xC0\xAF", 0},          // overlong
      {"x\xE0\x80\xAF", 1},     // overlong, three bytes
      {"\xED\xA0\x80", 0},      // a surrogate
      {"\xF4\x90\x80\x80", 0},  // above U+10FFFF
      {"ă\x80", 2},             // a stray continuation byte
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.text));
    EXPECT_EQ(first_invalid_utf8_offset(c.text), c.expected);
  }
}

TEST(HasNonAscii, CountsDelAndAboveOnly) {
  EXPECT_FALSE(has_non_ascii("casa"));
  EXPECT_FALSE(has_non_ascii(""));
  EXPECT_TRUE(has_non_ascii("casă"));
  EXPECT_TRUE(has_non_ascii("a\x7F"));
}

}  // namespace
}  // namespace orzu
