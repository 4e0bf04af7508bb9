#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/search_engine.h"
#include "engine/tests/engine_fixture.h"

namespace orzu {
namespace {

using engine_testing::Dictionary;
using engine_testing::StatementLog;
using engine_testing::texts_of;
using Texts = std::vector<std::string>;

// Each lexeme has one definition whose body names it.
class RunQuery : public ::testing::Test {
 protected:
  RunQuery() {
    dictionary_.add_user(1, "ana");
    dictionary_.add_source(1, "DEX", "Dicționarul explicativ");
    dictionary_.add_source(2, "MDA", "Micul dicționar");
    add_lexeme(1, "casă", "casa", 12, "casa def");
    dictionary_.add_definition(13, "casa mda", 2, {1});
    add_lexeme(2, "două cuvinte", "doua cuvinte", 14, "two words def");
    add_lexeme(3, "știință", "stiinta", 15, "science def");
    add_lexeme(4, "naive", "naive", 16, "naive def");
    add_lexeme(5, "//", "//", 17, "slashes def");
    add_lexeme(6, "abac", "abac", 18, "abac def");
    add_lexeme(7, "abur", "abur", 19, "abur def");
    add_lexeme(8, "luptă", "lupta", 20, "fight def");
    dictionary_.exec("insert into defindex values (12, 1, 0)");
    dictionary_.exec("insert into lexem_trigram select id, lexem, inflection from lexem");
  }

  void add_lexeme(int64_t id, std::string_view headword, std::string_view inflection,
                  int64_t definition_id, std::string_view body) {
    dictionary_.add_word(id, headword, inflection);
    dictionary_.add_definition(definition_id, body, 1, {id});
  }

  Dictionary dictionary_;
};

enum Flag { kNone = 0, kSimple = 1, kWildcard = 2, kRegex = 4, kFulltext = 8 };

int flags_of(const SearchEngine& engine) {
  return (engine.simple_search() ? kSimple : 0) | (engine.wildcard_search() ? kWildcard : 0) |
         (engine.regex_search() ? kRegex : 0) | (engine.fulltext_search() ? kFulltext : 0);
}

struct QueryCase {
  const char* text;
  Texts expected;  // compared as a set where the look-up fixes no order
  int flags;
  std::function<void(SearchOptions&)> set = [](SearchOptions&) {};
};

TEST_F(RunQuery, RecognisesEachFormInItsFixedOrder) {
  const auto definitions = [](SearchOptions& o) { o.search_definitions = true; };
  const auto source_two = [](SearchOptions& o) { o.source_id = 2; };
  const auto fallback = [](SearchOptions& o) { o.similar_fallback = true; };
  const QueryCase cases[] = {
      {"DEF: 12", {"casa def"}, kNone},
      {"def:12", {}, kNone, source_two},
      {"def:999", {}, kNone},
      {"def:12x", {}, kFulltext},
      {"def: casă", {"casa def"}, kFulltext},
      {"def:", {}, kFulltext},
      {"cuv: 7 ", {"abur def"}, kNone},
      {"cuv:99999999999999999999999", {}, kNone},
      {"/^ab/", {"abac def", "abur def"}, kRegex},
      {"/a/b/", {}, kRegex},
      {"//", {"slashes def"}, kSimple},
      {"/^[A-Z]BUR/", {"abur def"}, kRegex},
      {"ca*", {"casa def", "casa mda"}, kWildcard},
      {"C?SA", {"casa def", "casa mda"}, kWildcard},
      {"ca%", {}, kSimple},
      {"ca_", {}, kSimple},
      {"ca*", {"casa def"}, kFulltext, definitions},
      {"/casa/", {"casa def"}, kFulltext, definitions},
      {"def:18", {"abac def"}, kNone, definitions},
      {"cuv:6", {"abac def"}, kNone, definitions},
      {"casă;", {"casa def", "casa mda"}, kSimple},
      {"\"casă\"", {"casa def", "casa mda"}, kSimple},
      {"CASĂ", {"casa def", "casa mda"}, kSimple},
      {"casă", {"casa mda"}, kSimple, source_two},
      {"  două   cuvinte ", {"two words def"}, kSimple},
      {"ŞTIINŢĂ", {"science def"}, kSimple},
      {"Naïve", {"naive def"}, kSimple},
      {"", {}, kSimple},
      {"", {}, kFulltext, definitions},
      // Not found: the approximate look-up answers, by the index for five
      // bytes and more, by the scan below.
      {"lupte", {}, kSimple},
      {"lupte", {"fight def"}, kNone, fallback},
      {"casx", {"casa def", "casa mda"}, kNone, fallback},
      {"casă", {"casa def", "casa mda"}, kSimple, fallback},
  };
  for (const QueryCase& c : cases) {
    SCOPED_TRACE(c.text);
    SearchOptions options;
    c.set(options);
    SearchEngine engine(dictionary_.connection(), options);
    Texts texts = texts_of(engine.run_query(c.text));
    std::sort(texts.begin(), texts.end());
    EXPECT_EQ(texts, c.expected);
    EXPECT_EQ(flags_of(engine), c.flags);
  }
}

// The fallback decides on definitions: headwords whose definitions all lie
// outside source_id count as not found.
TEST_F(RunQuery, FallsBackWhenNoDefinitionSurvives) {
  SearchOptions options;
  options.source_id = 2;
  options.similar_fallback = true;
  SearchEngine engine(dictionary_.connection(), options);
  StatementLog log(dictionary_.connection());
  EXPECT_TRUE(engine.run_query("abac").empty());
  EXPECT_FALSE(engine.simple_search());
  EXPECT_EQ(std::count_if(log.texts().begin(), log.texts().end(),
                          [](const std::string& sql) { return sql.find("similar(") != sql.npos; }),
            1);
}

TEST_F(RunQuery, LeavesDatabaseFailuresToTheCaller) {
  test::FixtureDatabase empty(false);
  SearchEngine engine(empty.connection(), SearchOptions{});
  EXPECT_THROW(engine.run_query("casă"), std::runtime_error);
  EXPECT_THROW(engine.run_query("def:1"), std::runtime_error);
}

}  // namespace
}  // namespace orzu
