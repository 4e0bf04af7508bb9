#include "text/query_filter.h"

#include <gtest/gtest.h>

namespace orzu {
namespace {

struct FilterCase {
  std::string text;
  bool search_definitions;
  std::string expected;
};

TEST(FilterQueryText, KeepsWordsOrTheFirstWord) {
  const FilterCase cases[] = {
      {"Casă, mare! (2)", true, "Casă mare 2"},
      {"  «casă» mare", false, "casă"},
      {"cas*", false, "cas"},
      {"/ca.a/", false, "ca"},
      {"a\tb\nc\rd\v", true, "a\tb\nc\rd"},
      {"1 2", false, "1"},
      {"", false, ""},
      {"!?.,;«»", false, ""},
      {"!?.,;«»", true, ""},
      // Other kinds of space and symbols are not kept, inside the text or
      // between words.
      {"casă\xC2\xA0mare × 2", true, "casămare  2"},
      {"ştiinţă", false, "ştiinţă"},
  };
  for (const FilterCase& c : cases) {
    SCOPED_TRACE(c.text + (c.search_definitions ? " (definitions)" : " (headword)"));
    EXPECT_EQ(filter_query_text(c.text, c.search_definitions), c.expected);
  }
}

// Regression: only the 14 Romanian letters used to count as letters with a
// diacritic, so 'naïve' was looked up as 'na' and 'café' as 'caf'. Every
// letter that the folding table knows is now a word character.
TEST(FilterQueryText, KeepsForeignLettersWithDiacritics) {
  const FilterCase cases[] = {
      {"naïve", false, "naïve"},  {"café au lait", false, "café"},
      {"lúptă!", false, "lúptă"}, {"Æsop øl", true, "Æsop øl"},
      {"ß×2", false, "ß"},        {"÷x", false, "x"},
      {"ſa", false, "a"},
  };
  for (const FilterCase& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(filter_query_text(c.text, c.search_definitions), c.expected);
  }
}

TEST(IsWordCharacter, MatchesAsciiAlphanumericsAndFoldableLetters) {
  for (char32_t cp = 0; cp < 0x80; ++cp) {
    const bool alnum =
        (cp >= '0' && cp <= '9') || (cp >= 'A' && cp <= 'Z') || (cp >= 'a' && cp <= 'z');
    EXPECT_EQ(is_word_character(cp), alnum) << static_cast<unsigned>(cp);
  }
  EXPECT_TRUE(is_word_character(0xEF));    // ï
  EXPECT_TRUE(is_word_character(0x219));   // ș
  EXPECT_FALSE(is_word_character(0xD7));   // ×
  EXPECT_FALSE(is_word_character(0xF7));   // ÷
  EXPECT_FALSE(is_word_character(0xAA));   // ª
  EXPECT_FALSE(is_word_character(0x17F));  // ſ
}

}  // namespace
}  // namespace orzu
