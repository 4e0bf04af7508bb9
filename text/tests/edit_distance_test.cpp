#include "text/edit_distance.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "text/tests/plain_edit_distance.h"
#include "text/utf8.h"

namespace orzu {
namespace {

using test::reference_distance;

TEST(EditDistance, CountsCodePointEdits) {
  struct Case {
    std::string a;
    std::string b;
    int32_t expected;
  };
  const Case cases[] = {
      {"casa", "casa", 0},
      {"casa", "cas", 1},
      {"casa", "asca", 2},
      {"", "abc", 3},
      {"abc", "", 3},
      {"", "", 0},
      {"ș", "s", 1},
      {"Casa", "casa", 1},
      {"casă", "casa", 1},
      {"kitten", "sitting", 3},
      {"ăîâ", "âîă", 2},
      // A stray byte is read as its Latin-1 letter: the same code point as é.
      {"\xE9", "é", 0},
      {"\xE9", "e", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.a + " / " + c.b);
    EXPECT_EQ(edit_distance(c.a, c.b), c.expected);
    EXPECT_EQ(EditDistanceQuery(c.b).distance_to(c.a), c.expected);
  }
}

// Random texts over a small alphabet (so that matches are frequent), of every
// length around the one-word limit of the bit-parallel paths and beyond, each
// text ASCII or not on its own (the prepared query takes a different path for
// an ASCII text), with stray and truncated sequences among the letters.
TEST(EditDistance, EqualsTheTwoRowTable) {
  const char* const letters[] = {
      "a", "b", "c", "\x7F", "ă", "ș", "\xE9", "\xF0\x9F\x98\x80", "\xC4", "\xF0\x9F"};
  std::mt19937 random(12345);
  auto make_text = [&](std::size_t length, bool ascii) {
    std::string text;
    for (std::size_t k = 0; k < length; ++k) text += letters[random() % (ascii ? 4 : 10)];
    return text;
  };
  // Every length up to 17 bytes: the prepared query reads a short ASCII text
  // in overlapping words.
  const std::size_t lengths[] = {0, 1, 2, 3, 4, 5, 7, 8, 9, 15, 16, 17, 31, 63, 64, 65, 100, 130};
  for (const bool ascii_a : {true, false}) {
    for (const bool ascii_b : {true, false}) {
      for (const std::size_t m : lengths) {
        for (const std::size_t n : lengths) {
          for (int round = 0; round < 3; ++round) {
            const std::string a = make_text(m, ascii_a);
            const std::string b = make_text(n, ascii_b);
            SCOPED_TRACE(a + " / " + b);
            const int32_t expected = reference_distance(a, b);
            ASSERT_EQ(edit_distance(a, b), expected);
            ASSERT_EQ(EditDistanceQuery(b).distance_to(a), expected);
          }
        }
      }
    }
  }
}

// One prepared query measures a whole column of texts, as over a scan: the
// state of one measurement must not leak into the next, whatever their
// lengths. The second query has more distinct code points than the prepared
// form numbers, so it takes the plain path; the fourth more distinct ASCII
// letters than are matched by word arithmetic. A NUL byte must not match the
// zeros past the end of a short text.
TEST(EditDistance, OneQueryMeasuresManyTexts) {
  std::string many_letters;
  for (char32_t cp = 0x100; cp < 0x100 + 70; ++cp) utf8_encode_code_point(cp, many_letters);
  const std::string texts[] = {
      "casa",
      "",
      "ăĂ",
      many_letters.substr(0, 40),
      "abcdefghijklmnopqrstuvwxyz",
      "zzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzz",
      "s",
      "asac",
      many_letters,
      "\xE9\xC4",
      std::string("a\0c", 3),
      "abcdefghijklmnop",
      "ponmlkjihgfedcbaq"};
  for (const std::string& query : {std::string("casă"), many_letters, std::string("sac"),
                                   std::string("abcdefghij"), std::string("\0\0a", 3)}) {
    const EditDistanceQuery prepared(query);
    for (int pass = 0; pass < 2; ++pass) {
      for (const std::string& text : texts) {
        SCOPED_TRACE(query + " / " + text);
        EXPECT_EQ(prepared.distance_to(text), reference_distance(text, query));
      }
    }
  }
}

}  // namespace
}  // namespace orzu
