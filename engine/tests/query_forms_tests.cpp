#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "engine/query_forms.h"

namespace orzu {
namespace {

constexpr int64_t kMax = std::numeric_limits<int64_t>::max();

TEST(NormalizeQuery, GivesTheCanonicalForm) {
  const struct {
    std::string text;
    std::string expected;
  } cases[] = {
      {"casă;", "casă"},
      {"\"casă\"", "casă"},
      {"l'apă", "lapă"},
      {"  două   cuvinte ", "două cuvinte"},
      {"a ; b", "a b"},
      {"ŞTIINŢĂ", "știință"},
      {"ȘTIINȚĂ", "știință"},
      {"Naïve", "naive"},
      {"DEF: 12", "def: 12"},
      {"/^[A-Z]/", "/^[a-z]/"},
      {"\tx  y\n", "\tx y\n"},
      {"   ", ""},
      {"", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(normalize_query(c.text), c.expected);
  }
}

// An ASCII text is normalised as it would be beside a letter with a
// diacritic, which takes every step: each ASCII byte between two letters.
TEST(NormalizeQuery, TreatsAsciiAsTheFullStepsDo) {
  for (int byte = 0; byte < 0x80; ++byte) {
    const std::string text = std::string("Ab") + static_cast<char>(byte) + "Z";
    SCOPED_TRACE(byte);
    EXPECT_EQ(normalize_query(text + "ă"), normalize_query(text) + "ă");
  }
}

// Regression (found by the query-filter fuzz target): an overlong form of a
// quote byte (C0 A2, C0 A7, C0 BB) came out of normalisation as the quote
// itself, so the normal form held a semicolon and was not its own normal
// form.
TEST(NormalizeQuery, OverlongQuoteFormsAreRemovedToo) {
  for (const std::string text : {"ie\xC0\xBB x",
                                 "l\xC0\xA7"
                                 "ap\xC4\x83",
                                 "\xC0\xA2"
                                 "cas\xC4\x83\xC0\xA2"}) {
    SCOPED_TRACE(testing::PrintToString(text));
    const std::string normal = normalize_query(text);
    EXPECT_EQ(normal.find_first_of("\"';"), std::string::npos) << normal;
    EXPECT_EQ(normalize_query(normal), normal);
  }
  EXPECT_EQ(normalize_query("ie\xC0\xBB x"), "ie x");
}

struct FormCase {
  std::string text;
  std::optional<int64_t> definition_number;
  std::optional<std::string> definition_text;
  std::optional<int64_t> headword_number;
  std::optional<std::string> slashed_pattern;
};

std::optional<std::string> as_string(std::optional<std::string_view> view) {
  if (!view) return std::nullopt;
  return std::string(*view);
}

TEST(QueryForms, RecogniseEachExplicitForm) {
  const FormCase cases[] = {
      {"def:12", 12, "12", std::nullopt, std::nullopt},
      {"def: 12 ", 12, "12 ", std::nullopt, std::nullopt},
      {"def:12x", std::nullopt, "12x", std::nullopt, std::nullopt},
      {"def:", std::nullopt, "", std::nullopt, std::nullopt},
      {"def:\n\tcasă\nmare", std::nullopt, "casă", std::nullopt, std::nullopt},
      {"def:-3", std::nullopt, "-3", std::nullopt, std::nullopt},
      {"def:9223372036854775807", kMax, "9223372036854775807", std::nullopt, std::nullopt},
      {"def:9223372036854775808", kMax, "9223372036854775808", std::nullopt, std::nullopt},
      {"def:123456789012345678901234567890", kMax, "123456789012345678901234567890", std::nullopt,
       std::nullopt},
      {" def:12", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
      {"cuv: 7", std::nullopt, std::nullopt, 7, std::nullopt},
      {"cuv:007\t", std::nullopt, std::nullopt, 7, std::nullopt},
      {"cuv:7a", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
      {"cuv:", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
      {"/^ab/", std::nullopt, std::nullopt, std::nullopt, "^ab"},
      {"/a/b/", std::nullopt, std::nullopt, std::nullopt, "a/b"},
      {" \t/ab/\n", std::nullopt, std::nullopt, std::nullopt, "ab"},
      {"//", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
      {"///", std::nullopt, std::nullopt, std::nullopt, "/"},
      {"/a\nb/", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
      {"/ab", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
      {"casă", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
  };
  for (const FormCase& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(match_definition_number(c.text), c.definition_number);
    EXPECT_EQ(as_string(match_definition_text(c.text)), c.definition_text);
    EXPECT_EQ(match_headword_number(c.text), c.headword_number);
    EXPECT_EQ(as_string(match_slashed_pattern(c.text)), c.slashed_pattern);
  }
}

// Every short text over the bytes that matter to the forms, with and without
// the literal prefixes, is recognised exactly as the plain ECMAScript
// patterns recognise it.
TEST(QueryForms, AgreeWithTheirPatternsOnEveryShortText) {
  const std::regex definition_number(R"(^def:\s*(\d+)\s*$)");
  const std::regex definition_text(R"(^def:\s*(.*))");
  const std::regex headword_number(R"(^cuv:\s*(\d+)\s*$)");
  const std::regex slashed(R"(^\s*/(.+)/\s*$)");
  const std::string alphabet = "/ \n\r\t1x";
  std::vector<std::string> tails = {""};
  for (std::size_t length = 1; length <= 4; ++length) {
    const std::size_t previous = tails.size();
    for (std::size_t i = 0; i < previous; ++i) {
      if (tails[i].size() != length - 1) continue;
      for (char byte : alphabet) tails.push_back(tails[i] + byte);
    }
  }
  for (const char* prefix : {"", "def:", "cuv:", " /"}) {
    for (const std::string& tail : tails) {
      const std::string text = prefix + tail;
      SCOPED_TRACE(text);
      std::smatch match;
      EXPECT_EQ(match_definition_number(text).has_value(),
                std::regex_match(text, match, definition_number));
      EXPECT_EQ(match_headword_number(text).has_value(),
                std::regex_match(text, match, headword_number));
      if (std::regex_search(text, match, definition_text)) {
        EXPECT_EQ(as_string(match_definition_text(text)), match.str(1));
      } else {
        EXPECT_FALSE(match_definition_text(text));
      }
      if (std::regex_match(text, match, slashed)) {
        EXPECT_EQ(as_string(match_slashed_pattern(text)), match.str(1));
      } else {
        EXPECT_FALSE(match_slashed_pattern(text));
      }
    }
  }
}

// A caller's text of any length is answered; the matcher's depth does not
// grow with it.
TEST(QueryForms, SurviveVeryLongTexts) {
  const std::string letters(1'000'000, 'a');
  EXPECT_EQ(as_string(match_slashed_pattern("/" + letters + "/")), letters);
  EXPECT_EQ(as_string(match_definition_text("def:" + std::string(1'000'000, ' ') + "x")), "x");
  EXPECT_EQ(match_definition_number("def:" + std::string(1'000'000, '9')), kMax);
  EXPECT_EQ(match_headword_number("cuv:1" + std::string(1'000'000, ' ')), 1);
  EXPECT_FALSE(match_slashed_pattern(letters + "/"));
}

TEST(HasWildcards, LooksForAsteriskAndQuestionMarkOnly) {
  EXPECT_TRUE(has_wildcards("ca*"));
  EXPECT_TRUE(has_wildcards("c?sa"));
  EXPECT_TRUE(has_wildcards("*"));
  EXPECT_FALSE(has_wildcards("ca%"));
  EXPECT_FALSE(has_wildcards("ca_"));
  EXPECT_FALSE(has_wildcards(""));
}

}  // namespace
}  // namespace orzu
