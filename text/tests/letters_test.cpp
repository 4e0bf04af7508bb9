#include "text/letters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>

namespace orzu {
namespace {

TEST(ToLowerText, FollowsTheDictionaryRule) {
  const std::pair<std::string, std::string> cases[] = {
      {"ĂȘTI CASE", "ăști case"},
      {"ÂÎŞŢ", "âîşţ"},
      {"×Ÿ", "×Ÿ"},
      {"ÀÞ", "àþ"},
      {"ŹŻŽ", "źżž"},
      // The even-to-odd rule also where Unicode pairs the letters the other
      // way round: Ĺ (U+0139) stays, ĺ (U+013A) becomes U+013B.
      {"Ĺĺ", "ĹĻ"},
      {"İ", "ı"},
      // Stray bytes and overlong forms come back in their own UTF-8 form.
      {"\xC9t\xC3\x89", "\xC3\xA9t\xC3\xA9"},
      {"\xC1\x81"
       "b",
       "ab"},
  };
  for (const auto& [text, expected] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(to_lower_text(text), expected);
  }
}

TEST(FoldDiacritics, KeepsOrFoldsTheRomanianLetters) {
  struct Case {
    std::string text;
    std::string foreign;  // fold_foreign_diacritics
    std::string all;      // fold_all_diacritics
  };
  const Case cases[] = {
      {"Ştiinţă für Æsop", "Ştiinţă fur AEsop", "Stiinta fur AEsop"},
      {"Ăla", "Ăla", "Ala"},
      {"ß Þór", "ss Thor", "ss Thor"},
      {"Müller știe", "Muller știe", "Muller stie"},
      {"ÂâÎîȘșȚț", "ÂâÎîȘșȚț", "AaIiSsTt"},
      // Not in the table: passed through as they are.
      {"Ĕ ſ × ÷ Ŋ €", "Ĕ ſ × ÷ Ŋ €", "Ĕ ſ × ÷ Ŋ €"},
      {"ŒœĦŁĐıŸÿ", "OEoeHLDiYy", "OEoeHLDiYy"},
      {"\xE9\xC1\x81\xA9ş", "eA\xC2\xA9ş", "eA\xC2\xA9s"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(fold_foreign_diacritics(c.text), c.foreign);
    EXPECT_EQ(fold_all_diacritics(c.text), c.all);
  }
}

TEST(DiacriticFoldTable, HoldsExactlyTheListedKeys) {
  const char32_t absent[] = {0xD7,  0xF7,  0x114, 0x115, 0x12C, 0x12D, 0x132, 0x133, 0x138, 0x13F,
                             0x140, 0x149, 0x14A, 0x14B, 0x14E, 0x14F, 0x156, 0x157, 0x17F};
  int keys = 0;
  for (char32_t cp = 0; cp < 0x300; ++cp) {
    const char* value = diacritic_fold_replacement(cp);
    const bool in_range = (cp >= 0xC0 && cp <= 0x17E) || (cp >= 0x218 && cp <= 0x21B);
    const bool listed_absent =
        std::find(std::begin(absent), std::end(absent), cp) != std::end(absent);
    SCOPED_TRACE(static_cast<unsigned>(cp));
    EXPECT_EQ(value != nullptr, in_range && !listed_absent);
    if (value == nullptr) continue;
    ++keys;
    const std::string text(value);
    EXPECT_TRUE(text.size() == 1 || text.size() == 2);
    for (const char c : text) EXPECT_TRUE((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'));
  }
  EXPECT_EQ(keys, 177);
}

TEST(DiacriticFoldTable, GivesTheBaseLetterInTheSameCase) {
  const std::pair<char32_t, std::string> cases[] = {
      {0xC5, "A"},  {0xE5, "a"},  {0xC7, "C"},  {0xFF, "y"},   {0x178, "Y"},  {0x102, "A"},
      {0x103, "a"}, {0x15E, "S"}, {0x15F, "s"}, {0x218, "S"},  {0x21B, "t"},  {0x165, "t"},
      {0x10F, "d"}, {0x13D, "L"}, {0x13E, "l"}, {0x130, "I"},  {0x131, "i"},  {0x17E, "z"},
      {0xC6, "AE"}, {0xE6, "ae"}, {0xD0, "D"},  {0xF0, "d"},   {0xD8, "O"},   {0xF8, "o"},
      {0xDE, "Th"}, {0xFE, "th"}, {0xDF, "ss"}, {0x110, "D"},  {0x111, "d"},  {0x126, "H"},
      {0x127, "h"}, {0x141, "L"}, {0x142, "l"}, {0x152, "OE"}, {0x153, "oe"}, {0x166, "T"},
      {0x167, "t"}, {0x174, "W"}, {0x175, "w"}, {0x122, "G"},  {0x12F, "i"},  {0x170, "U"},
  };
  for (const auto& [cp, expected] : cases) {
    SCOPED_TRACE(static_cast<unsigned>(cp));
    ASSERT_NE(diacritic_fold_replacement(cp), nullptr);
    EXPECT_EQ(diacritic_fold_replacement(cp), expected);
  }
}

TEST(IsRomanianDiacritic, KnowsTheFourteenLetters) {
  int count = 0;
  for (char32_t cp = 0; cp < 0x10000; ++cp) count += is_romanian_diacritic(cp) ? 1 : 0;
  EXPECT_EQ(count, 14);
  for (const char32_t cp : {0xC2, 0xE2, 0xCE, 0xEE, 0x102, 0x103, 0x15E, 0x15F, 0x162, 0x163, 0x218,
                            0x219, 0x21A, 0x21B}) {
    EXPECT_TRUE(is_romanian_diacritic(cp)) << static_cast<unsigned>(cp);
  }
}

TEST(MapCodePoints, ReplacesOneCodePointForOne) {
  const CodePointMap map = {{U'a', U'ă'}, {0x1F600, U'x'}};
  EXPECT_EQ(map_code_points("casa \xF0\x9F\x98\x80", map), "căsă x");
  // Bytes outside any sequence come back as their Latin-1 letter in UTF-8.
  EXPECT_EQ(map_code_points("\xE9", map), "é");
}

}  // namespace
}  // namespace orzu
