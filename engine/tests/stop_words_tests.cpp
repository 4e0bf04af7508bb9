#include <gtest/gtest.h>

#include <string>

#include "engine/stop_words.h"

namespace orzu {
namespace {

TEST(IsStopWord, MatchesWholeEntriesOnly) {
  const struct {
    const char* word;
    bool expected;
  } cases[] = {
      {"de", true},   {"la", true},  {"si", true},       {"în", true},     {"intr-o", true},
      {"xvi", true},  {"a", true},   {"ă", true},        {"casă", false},  {"d", true},
      {"des", false}, {"De", false}, {"", false},        {"xix în", true}, {"ioan", false},
      {"ş", true},    {"şi", true},  {"şarvonit", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.word);
    EXPECT_EQ(is_stop_word(c.word), c.expected);
  }
}

// Queries reach the search in the comma-below form, while the list writes
// its entries with cedilla letters: they must still match.
TEST(IsStopWord, EntriesWithCedillaMatchCommaBelowWords) {
  for (const char* word : {"și", "ș", "ț", "rușdavel", "șarvonit"}) {
    SCOPED_TRACE(word);
    EXPECT_TRUE(is_stop_word(word));
  }
  EXPECT_FALSE(is_stop_word("ști"));
  EXPECT_FALSE(is_stop_word("Și"));
}

TEST(IsStopWord, LeavesMalformedBytesAlone) {
  EXPECT_FALSE(is_stop_word("\xC5"));
  EXPECT_FALSE(is_stop_word("s\xC5"));
  EXPECT_FALSE(is_stop_word("\xE2"));  // the Latin-1 byte of â is not "â"
}

}  // namespace
}  // namespace orzu
