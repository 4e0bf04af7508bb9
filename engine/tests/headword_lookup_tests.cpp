#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "database/statement.h"
#include "engine/prefix_range.h"
#include "engine/search_engine.h"
#include "engine/tests/engine_fixture.h"
#include "text/regex/regex_matcher.h"
#include "text/regex/regex_program.h"
#include "text/sql_functions.h"

namespace orzu {
namespace {

using engine_testing::Dictionary;
using engine_testing::lexeme_ids;
using engine_testing::StatementLog;

// Forms: id, headword, without diacritics, with diacritics.
void fill_headwords(Dictionary& dictionary) {
  dictionary.add_form(1, "casă", "casa", "casă");
  dictionary.add_form(1, "casă", "case", "case");
  dictionary.add_form(1, "casă", "casei", "casei");
  dictionary.add_form(4, "căsuță", "casuta", "căsuță");
  dictionary.add_form(4, "căsuță", "casa", "casa");
  dictionary.add_word(9, "casa", "casa");
  dictionary.add_form(12, "cască", "casca", "cască");
  dictionary.add_word(20, "zar", "zar");
  dictionary.add_form(21, "zebră", "zebra", "zebră");
  dictionary.add_form(30, "șa", "sa", "șa");
  dictionary.add_word(31, "axb", "axb");
  dictionary.add_word(32, "abc", "abc");
  dictionary.add_form(33, "acasă", "acasa", "acasă");
}

struct LookupCase {
  const char* name;
  std::string text;
  HeadwordKind kind;
  std::vector<int64_t> expected_ids;
  // Whether the statements fix the order of the rows.
  bool ordered;
  std::string expected_found_text;
  // The statements that ran, bound values written in.
  std::vector<std::string> expected_statements;
  std::string accented = "original_all";
  std::string plain = "all";
  std::string order = "exact_match";
};

TEST(FindHeadwords, ChoosesTheColumnRetriesAndBuildsEachStatement) {
  const LookupCase cases[] = {
      {"accented text against the forms with diacritics",
       "casă",
       HeadwordKind::simple,
       {1},
       true,
       "casă",
       {"select distinct id from lexem where lexem='casă' order by id",
        "select distinct id from lexem where inflection_dia='casă' and lexem!='casă' order by id"}},
      {"plain text against the forms without diacritics, headwords first",
       "casa",
       HeadwordKind::simple,
       {9, 1, 4},
       true,
       "casa",
       {"select distinct id from lexem where lexem='casa' order by id",
        "select distinct id from lexem where inflection='casa' and lexem!='casa' order by id"}},
      {"plain original does not find the accented headword",
       "casa",
       HeadwordKind::simple,
       {9, 4},
       true,
       "casa",
       {"select distinct id from lexem where lexem='casa' order by id",
        "select distinct id from lexem where inflection_dia='casa' and lexem!='casa' order by id"},
       "original_all",
       "original"},
      {"original_all retries without diacritics when no lexeme is found",
       "casâ",
       HeadwordKind::simple,
       {9, 1, 4},
       true,
       "casa",
       {"select distinct id from lexem where lexem='casâ' order by id",
        "select distinct id from lexem where inflection_dia='casâ' and lexem!='casâ' order by id",
        "select distinct id from lexem where lexem='casa' order by id",
        "select distinct id from lexem where inflection='casa' and lexem!='casa' order by id"}},
      {"original makes no retry",
       "casâ",
       HeadwordKind::simple,
       {},
       true,
       "",
       {"select distinct id from lexem where lexem='casâ' order by id",
        "select distinct id from lexem where inflection_dia='casâ' and lexem!='casâ' order by id"},
       "original"},
      {"accented all folds at once",
       "casă",
       HeadwordKind::simple,
       {9, 1, 4},
       true,
       "casa",
       {"select distinct id from lexem where lexem='casa' order by id",
        "select distinct id from lexem where inflection='casa' and lexem!='casa' order by id"},
       "all"},
      {"dictionary order runs one statement",
       "casa",
       HeadwordKind::simple,
       {1, 4, 9},
       false,
       "casa",
       {"select distinct id from lexem where inflection='casa'"},
       "original_all",
       "all",
       "dictionary"},
      {"wildcards with a letter prefix use its range",
       "ca*",
       HeadwordKind::wildcards,
       {1, 4, 9, 12},
       false,
       "ca*",
       {"select distinct id from lexem where inflection>='ca' and inflection<'cb' and "
        "inflection like 'ca%'"}},
      {"a question mark ends the prefix",
       "c?sa",
       HeadwordKind::wildcards,
       {1, 4, 9},
       false,
       "c?sa",
       {"select distinct id from lexem where inflection>='c' and inflection<'d' and "
        "inflection like 'c_sa'"}},
      {"no prefix, no range",
       "*ca",
       HeadwordKind::wildcards,
       {12},
       false,
       "*ca",
       {"select distinct id from lexem where inflection like '%ca'"}},
      {"a prefix without bound, no range",
       "z*",
       HeadwordKind::wildcards,
       {20, 21},
       false,
       "z*",
       {"select distinct id from lexem where inflection like 'z%'"}},
      {"an underscore is a LIKE wildcard too",
       "a_b*",
       HeadwordKind::wildcards,
       {31},
       false,
       "a_b*",
       {"select distinct id from lexem where inflection>='a' and inflection<'b' and "
        "inflection like 'a_b%'"}},
      {"an asterisk alone matches every lexeme",
       "*",
       HeadwordKind::wildcards,
       {1, 4, 9, 12, 20, 21, 30, 31, 32, 33},
       false,
       "*",
       {"select distinct id from lexem where inflection like '%'"}},
      {"a letter with a diacritic gives no prefix",
       "ș*",
       HeadwordKind::wildcards,
       {30},
       false,
       "ș*",
       {"select distinct id from lexem where inflection_dia like 'ș%'"}},
      {"an anchored pattern uses the range of its letters",
       "^abc",
       HeadwordKind::regex,
       {32},
       false,
       "^abc",
       {"select distinct id from lexem where inflection>='abc' and inflection<'abd' and "
        "regex(inflection, '^abc')"}},
      {"an unanchored pattern scans",
       "abc",
       HeadwordKind::regex,
       {32},
       false,
       "abc",
       {"select distinct id from lexem where regex(inflection, 'abc')"}},
      {"a class after the anchor gives no prefix",
       "^[a-c]x",
       HeadwordKind::regex,
       {31},
       false,
       "^[a-c]x",
       {"select distinct id from lexem where regex(inflection, '^[a-c]x')"}},
      {"the prefix holds whatever quantifier follows",
       "^ab*",
       HeadwordKind::regex,
       {32},
       false,
       "^ab*",
       {"select distinct id from lexem where inflection>='ab' and inflection<'ac' and "
        "regex(inflection, '^ab*')"}},
      {"an accented pattern searches the forms with diacritics",
       "^că",
       HeadwordKind::regex,
       {4},
       false,
       "^că",
       {"select distinct id from lexem where inflection_dia>='c' and inflection_dia<'d' and "
        "regex(inflection_dia, '^că')"}},
      {"a pattern that does not compile finds nothing",
       "^(ab",
       HeadwordKind::regex,
       {},
       false,
       "",
       {"select distinct id from lexem where regex(inflection, '^(ab')"}},
  };
  Dictionary dictionary;
  fill_headwords(dictionary);
  for (const LookupCase& c : cases) {
    SCOPED_TRACE(c.name);
    SearchOptions options;
    options.accented_query_match = c.accented;
    options.plain_query_match = c.plain;
    options.result_order = c.order;
    SearchEngine engine(dictionary.connection(), options);
    StatementLog log(dictionary.connection());
    const LexemeMatches matches = engine.find_headwords(c.text, c.kind);
    std::vector<int64_t> ids = lexeme_ids(matches);
    if (!c.ordered) std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, c.expected_ids);
    for (const LexemeMatch& match : matches) EXPECT_EQ(match.found_text, c.expected_found_text);
    EXPECT_EQ(log.expanded(), c.expected_statements);
  }
}

// Issue 11, fault 1, in the look-up: when `regex` abandons the pattern, the
// look-up finds nothing (not the lexemes its statement gave before failing)
// and does not retry without diacritics.
TEST(FindHeadwords, AnAbandonedPatternFindsNothing) {
  // "ă" finds the short forms at once; on the long ones the rest of the
  // pattern tries every split of the form, and three of them pass the budget.
  const std::string pattern = "ă|^(.*)*(.*)*(.*)*x\\1";
  const std::string long_form = "zzzzzz";  // after "să" in the table and in its index
  const RegexProgram program = RegexProgram::compile(pattern);
  RegexMatcher matcher;
  RegexStepBudget measure(1'000'000'000);
  ASSERT_EQ(matcher.search(program, long_form, measure), RegexOutcome::kNoMatch);
  const uint64_t one_form = 1'000'000'000 - measure.left();

  Dictionary dictionary;
  register_sql_functions(dictionary.connection(), one_form * 2 + one_form / 2);
  for (int64_t id = 1; id <= 6; id += 2) {
    dictionary.add_form(id, "să", "sa", "să");
    dictionary.add_word(id + 1, long_form, long_form);
  }
  const std::string sql = "select distinct id from lexem where regex(inflection_dia, ?)";
  StatementHandle statement = prepare_statement(dictionary.connection(), sql);
  statement.bind_text(1, pattern);
  int rows_before = 0;
  while (statement.step() == StatementHandle::Step::row) ++rows_before;
  ASSERT_EQ(statement.last_result(), kRegexAbandoned);
  ASSERT_GT(rows_before, 0);
  statement.finalize();

  SearchEngine engine(dictionary.connection(), SearchOptions{});
  StatementLog log(dictionary.connection());
  EXPECT_TRUE(engine.find_headwords(pattern, HeadwordKind::regex).empty());
  EXPECT_EQ(log.texts(), std::vector<std::string>{sql});
}

TEST(FindHeadwords, PreparationFailureLeavesTheLookup) {
  test::FixtureDatabase empty(false);
  SearchEngine engine(empty.connection(), SearchOptions{});
  EXPECT_THROW(engine.find_headwords("casa", HeadwordKind::simple), std::runtime_error);
}

TEST(LetterPrefix, IsTheRunOfAsciiLettersAtTheStart) {
  const struct {
    std::string text;
    std::string expected;
  } cases[] = {{"ca*", "ca"}, {"ab1", "ab"},    {"a-b", "a"}, {"ș*", ""},
               {"caș", "ca"}, {"AbC d", "AbC"}, {"", ""},     {"?a", ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(letter_prefix(c.text), c.expected);
  }
}

TEST(PrefixUpperBound, CarriesOverTrailingZ) {
  const struct {
    std::string prefix;
    std::optional<std::string> expected;
  } cases[] = {{"ab", "ac"},         {"az", "ba"},      {"azz", "baa"}, {"z", std::nullopt},
               {"zz", std::nullopt}, {"aZ", "bA"},      {"Y", "Z"},     {"Zz", std::nullopt},
               {"y", "z"},           {"", std::nullopt}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.prefix);
    EXPECT_EQ(prefix_upper_bound(c.prefix), c.expected);
  }
}

}  // namespace
}  // namespace orzu
