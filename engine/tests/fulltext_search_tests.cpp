#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "engine/search_engine.h"
#include "engine/sql_placeholders.h"
#include "engine/tests/engine_fixture.h"

namespace orzu {
namespace {

using engine_testing::Dictionary;
using engine_testing::StatementLog;

constexpr int32_t kInt32Min = std::numeric_limits<int32_t>::min();
constexpr int32_t kInt32Max = std::numeric_limits<int32_t>::max();

// Every body is the definition's number, so that answers read as lists of
// numbers.
class FulltextSearch : public ::testing::Test {
 protected:
  FulltextSearch() {
    dictionary_.add_user(1, "ana");
    dictionary_.add_source(1, "DEX", "Dicționarul explicativ");
    dictionary_.add_source(2, "MDA", "Micul dicționar");
    dictionary_.add_form(1, "casă", "casa", "casă");
    dictionary_.add_form(1, "casă", "case", "case");
    dictionary_.add_word(2, "mare", "mare");
    dictionary_.add_form(3, "masă", "masa", "masă");
    dictionary_.add_form(40, "și", "si", "și");
    dictionary_.add_word(-3, "nor", "nor");
    // casă and mare one word apart, far apart, far apart with a third
    // occurrence, alone; masă and și beside casă.
    add_definition(300, 1, {{1, 0}, {2, 1}});
    add_definition(301, 1, {{1, 3}, {2, 30}});
    add_definition(302, 1, {{1, 2}});
    add_definition(303, 1, {{2, 5}});
    add_definition(304, 1, {{1, 3}, {1, 40}, {2, 5}});
    add_definition(305, 2, {{1, 1}, {2, 2}});
    add_definition(310, 1, {{1, 0}, {40, 1}, {3, 2}});
    add_definition(311, 1, {{1, 0}, {3, 9}});
    add_definition(320, 1, {{-3, 4}});
  }

  struct Occurrence {
    int64_t lexeme_id;
    int32_t position;
  };

  void add_definition(int64_t id, int32_t source_id, const std::vector<Occurrence>& words) {
    dictionary_.add_definition(id, std::to_string(id), source_id, {});
    for (const Occurrence& word : words) {
      dictionary_.exec("insert into defindex values (" + std::to_string(id) + ", " +
                       std::to_string(word.lexeme_id) + ", " + std::to_string(word.position) + ")");
    }
  }

  std::vector<std::string> search(std::string_view text, SearchOptions options = {}) {
    SearchEngine engine(dictionary_.connection(), options);
    return engine_testing::texts_of(engine.search_definition_bodies(text));
  }

  Dictionary dictionary_;
};

using Texts = std::vector<std::string>;

TEST_F(FulltextSearch, RanksByWordsFoundThenBySpan) {
  const struct {
    const char* text;
    int32_t missing_words;
    Texts expected;
  } cases[] = {
      // 305 ties with 300 (two words, span 1): the identifier decides.
      {"casă mare", 0, {"300", "305", "301", "304"}},
      {"casă mare", 1, {"300", "305", "301", "304", "302", "303", "310", "311"}},
      {"mare casă", 0, {"300", "305", "301", "304"}},
      // A kept word without lexemes still counts; so does a repeat.
      {"casă xyzq", 0, {}},
      {"casă xyzq", 1, {"300", "301", "302", "305", "310", "311", "304"}},
      {"casă casă", 0, {}},
      {"casă casă", 1, {"300", "301", "302", "305", "310", "311", "304"}},
      {"casă mare", -1, {}},
      {"casă mare", kInt32Min, {}},
      {"casă mare", 2, {"300", "305", "301", "304", "302", "303", "310", "311"}},
      {"casă mare", kInt32Max, {"300", "305", "301", "304", "302", "303", "310", "311"}},
      {"", 0, {}},
      {"de la", 0, {}},
      {"nor", 0, {"320"}},
      // Patterns per word: both lexemes of '^ma' count as one word.
      {"casă /^ma/", 0, {"300", "305", "310", "311", "301", "304"}},
      {"c?s? mare", 0, {"300", "305", "301", "304"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " / " + std::to_string(c.missing_words));
    SearchOptions options;
    options.missing_words = c.missing_words;
    EXPECT_EQ(search(c.text, options), c.expected);
  }
}

// 'și' is the commonest word of the language: a phrase with it must behave
// as the phrase without it.
TEST_F(FulltextSearch, DropsStopWordsWrittenWithCommaBelow) {
  EXPECT_EQ(search("casă și masă"), (Texts{"310", "311"}));
  EXPECT_EQ(search("casă și masă"), search("casă masă"));
  StatementLog log(dictionary_.connection());
  EXPECT_EQ(search("și"), Texts{});
  EXPECT_EQ(search("si de la"), Texts{});
  EXPECT_TRUE(log.texts().empty());
}

TEST_F(FulltextSearch, ComputesSpansOfExtremePositionsWide) {
  add_definition(330, 1, {{1, kInt32Min}, {2, kInt32Max}});
  add_definition(331, 1, {{1, kInt32Max}, {2, kInt32Min}});
  EXPECT_EQ(search("casă mare"), (Texts{"300", "305", "301", "304", "330", "331"}));
}

TEST_F(FulltextSearch, KeepsTheBestAndIgnoresSourceOptions) {
  SearchOptions two;
  two.max_results = 2;
  EXPECT_EQ(search("casă mare", two), (Texts{"300", "305"}));

  SearchOptions options;
  options.source_id = 1;
  options.source_label = "shortname";
  options.result_order = "dictionary";
  SearchEngine engine(dictionary_.connection(), options);
  const DefinitionResults results = engine.search_definition_bodies("casă mare");
  ASSERT_EQ(results.size(), 4u);
  EXPECT_EQ(results[1], (DefinitionResult{"305", 2, "Micul dicţionar", "ana"}));
  EXPECT_TRUE(engine.fulltext_search());
}

TEST_F(FulltextSearch, SkipsCandidatesWhoseRowsAreMissing) {
  dictionary_.exec("insert into defindex values (399, 2, 7)");
  dictionary_.exec("insert into definition values (398, '398', 9, 1)");  // no source 9
  dictionary_.exec("insert into defindex values (398, 2, 7)");
  EXPECT_EQ(search("mare"), (Texts{"300", "301", "303", "304", "305"}));
}

TEST_F(FulltextSearch, WritesTheIdentifiersIntoThePositionQuery) {
  StatementLog log(dictionary_.connection());
  search("casă nor mare");
  EXPECT_EQ(log.texts().back(),
            "select definition_id, lexem_id, position from defindex where lexem_id in (1,-3,2)");
  log.clear();
  search("casă mare");
  EXPECT_EQ(log.texts().back(),
            "select definition.id, definition.definition, definition.source_id, source.name, "
            "user.user from definition, source, user where definition.id in (?,?,?,?) and "
            "definition.source_id=source.id and definition.user_id=user.id");
}

// 450 candidates of one word, the later the closer: read in batches of 400
// and 50, answered in rank order.
TEST_F(FulltextSearch, ReadsCandidatesInBatchesOf400) {
  dictionary_.exec("begin");
  dictionary_.add_word(7, "nou", "nou");
  for (int k = 0; k < 450; ++k) add_definition(1000 + k, 1, {{7, 0}, {7, 449 - k}});
  dictionary_.exec("commit");
  StatementLog log(dictionary_.connection());
  const Texts texts = search("nou");
  ASSERT_EQ(texts.size(), 450u);
  EXPECT_EQ(texts.front(), "1449");
  EXPECT_EQ(texts[399], "1050");
  EXPECT_EQ(texts.back(), "1000");
  std::vector<std::string> batches;
  for (const std::string& sql : log.texts()) {
    if (sql.starts_with("select definition.id")) batches.push_back(sql);
  }
  ASSERT_EQ(batches.size(), 2u);
  EXPECT_NE(batches[0].find("in (" + sql_placeholders(400) + ")"), std::string::npos);
  EXPECT_NE(batches[1].find("in (" + sql_placeholders(50) + ")"), std::string::npos);
}

}  // namespace
}  // namespace orzu
