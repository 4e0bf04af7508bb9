#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/search_engine.h"
#include "engine/sql_placeholders.h"
#include "engine/tests/engine_fixture.h"

namespace orzu {
namespace {

using engine_testing::Dictionary;
using engine_testing::StatementLog;
using engine_testing::texts_of;

LexemeMatches matches_of(const std::vector<int64_t>& ids) {
  LexemeMatches matches;
  for (int64_t id : ids) matches.push_back(LexemeMatch{id, "x"});
  return matches;
}

class DefinitionRetrieval : public ::testing::Test {
 protected:
  DefinitionRetrieval() {
    dictionary_.add_user(1, "ana");
    dictionary_.add_source(1, "DEX", "Dicționarul explicativ");
    dictionary_.add_source(2, "MDA", "Micul dicționar academic");
    dictionary_.add_source(3, "NODEX", "Noul dicționar");
    dictionary_.add_source(5, "DN", "Dicționar de neologisme");
    // Lexemes 10, 11 and 12; 13 has no definition.
    dictionary_.add_definition(100, "hundred", 3, {10, 12});
    dictionary_.add_definition(101, "hundred one", 1, {11});
    dictionary_.add_definition(102, "hundred two", 2, {12});
    dictionary_.add_definition(105, "hundred five", 5, {10});
    dictionary_.add_definition(104, "hundred four", 2, {10});
    dictionary_.add_definition(103, "hundred three", 2, {10});
  }

  DefinitionResults retrieve(const std::vector<int64_t>& ids, SearchOptions options = {}) {
    SearchEngine engine(dictionary_.connection(), options);
    return engine.definitions_for_lexemes(matches_of(ids));
  }

  Dictionary dictionary_;
};

TEST_F(DefinitionRetrieval, OrdersByLexemeOrBySourceAndDropsRepeats) {
  const struct {
    const char* name;
    std::vector<int64_t> ids;
    std::string order;
    std::vector<std::string> expected;
  } cases[] = {
      {"lexeme order, a definition of the first and the third lexeme comes once, first",
       {10, 11, 12},
       "exact_match",
       {"hundred three", "hundred four", "hundred", "hundred five", "hundred one", "hundred two"}},
      {"dictionary order ignores the lexemes",
       {10, 11, 12},
       "dictionary",
       {"hundred one", "hundred two", "hundred three", "hundred four", "hundred", "hundred five"}},
      {"lexeme order follows the list",
       {12, 10},
       "exact_match",
       {"hundred two", "hundred", "hundred three", "hundred four", "hundred five"}},
      {"a lexeme listed twice ranks by its first place",
       {11, 12, 11},
       "exact_match",
       {"hundred one", "hundred two", "hundred"}},
      {"no definitions", {13}, "exact_match", {}},
      {"no lexemes", {}, "exact_match", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SearchOptions options;
    options.result_order = c.order;
    EXPECT_EQ(texts_of(retrieve(c.ids, options)), c.expected);
  }
}

TEST_F(DefinitionRetrieval, FillsEachItemFromItsRows) {
  SearchOptions options;
  options.source_label = "shortname";
  const DefinitionResults shortnames = retrieve({11}, options);
  ASSERT_EQ(shortnames.size(), 1u);
  EXPECT_EQ(shortnames[0], (DefinitionResult{"hundred one", 1, "DEX", "ana"}));

  // Names come in the output form: cedilla letters by default.
  const DefinitionResults names = retrieve({11});
  ASSERT_EQ(names.size(), 1u);
  EXPECT_EQ(names[0].source_name, "Dicţionarul explicativ");

  dictionary_.exec("insert into definition values (200, NULL, 1, 1)");
  dictionary_.exec("insert into lexem_definition values (20, 200)");
  SearchEngine engine(dictionary_.connection(), SearchOptions{});
  const DefinitionResults empty_body = engine.definitions_for_lexemes(matches_of({20}));
  ASSERT_EQ(empty_body.size(), 1u);
  EXPECT_EQ(empty_body[0].text, engine.format_definition("", 1));
}

TEST_F(DefinitionRetrieval, KeepsToTheSourceAndTheLimit) {
  SearchOptions only_two;
  only_two.source_id = 2;
  EXPECT_EQ(texts_of(retrieve({10, 11, 12}, only_two)),
            (std::vector<std::string>{"hundred three", "hundred four", "hundred two"}));
  only_two.result_order = "dictionary";
  EXPECT_EQ(texts_of(retrieve({10, 11, 12}, only_two)),
            (std::vector<std::string>{"hundred two", "hundred three", "hundred four"}));

  SearchOptions one;
  one.max_results = 1;
  EXPECT_EQ(texts_of(retrieve({11, 10}, one)), (std::vector<std::string>{"hundred one"}));
  SearchOptions four;
  four.max_results = 4;
  EXPECT_EQ(retrieve({10, 11, 12}, four).size(), 4u);
  EXPECT_EQ(retrieve({10, 11, 12}).size(), 6u);
}

TEST_F(DefinitionRetrieval, WritesTheStatementsWordForWord) {
  StatementLog log(dictionary_.connection());
  SearchOptions filtered;
  filtered.source_id = 2;
  retrieve({10, 12}, filtered);
  SearchOptions plain;
  plain.result_order = "dictionary";
  plain.source_label = "shortname";
  retrieve({10, 12}, plain);
  ASSERT_EQ(log.texts().size(), 2u);
  EXPECT_EQ(log.texts()[0],
            "select definition.id, definition.definition, definition.source_id, source.name, "
            "user.user from definition, source, user, lexem_definition where "
            "lexem_definition.lexem_id in (?,?) and lexem_definition.definition_id=definition.id "
            "and definition.source_id=source.id and definition.user_id=user.id and "
            "definition.source_id=? order by case lexem_definition.lexem_id when ? then 0 when ? "
            "then 1 else 2 end, definition.source_id, definition.id");
  EXPECT_EQ(log.texts()[1],
            "select definition.id, definition.definition, definition.source_id, "
            "source.shortname, user.user from definition, source, user, lexem_definition where "
            "lexem_definition.lexem_id in (?,?) and lexem_definition.definition_id=definition.id "
            "and definition.source_id=source.id and definition.user_id=user.id order by "
            "definition.source_id, definition.id");
  EXPECT_NE(log.expanded()[0].find("in (10,12)"), std::string::npos);
  EXPECT_NE(log.expanded()[0].find("definition.source_id=2 order by case "
                                   "lexem_definition.lexem_id when 10 then 0 when 12 then 1"),
            std::string::npos);
}

// 650 lexemes: lexeme i has definition 1000 + i of source 650 - i (so that
// the source order runs against the lexeme order); lexemes 0 and 400 share
// definition 5000.
TEST_F(DefinitionRetrieval, CutsLongListsIntoBatchesOf300) {
  dictionary_.exec("begin");
  std::vector<int64_t> ids;
  for (int i = 0; i < 650; ++i) {
    ids.push_back(10000 + i);
    dictionary_.add_source(1650 - i, "s", "source");
    dictionary_.add_definition(1000 + i, "d" + std::to_string(i), 1650 - i, {10000 + i});
  }
  dictionary_.add_definition(5000, "shared", 1, {10000, 10400});
  dictionary_.exec("commit");

  for (const char* order : {"exact_match", "dictionary"}) {
    SCOPED_TRACE(order);
    SearchOptions options;
    options.result_order = order;
    StatementLog log(dictionary_.connection());
    const std::vector<std::string> texts = texts_of(retrieve(ids, options));
    ASSERT_EQ(log.texts().size(), 3u);
    const std::size_t batch_sizes[] = {300, 300, 50};
    for (std::size_t b = 0; b < 3; ++b) {
      const std::string& sql = log.texts()[b];
      const std::size_t n = batch_sizes[b];
      EXPECT_NE(sql.find("in (" + sql_placeholders(n) + ")"), std::string::npos);
      if (std::string(order) == "exact_match") {
        EXPECT_NE(sql.find("case lexem_definition.lexem_id when ? then 0 when ? then 1 "),
                  std::string::npos);
        EXPECT_NE(sql.find("when ? then " + std::to_string(n - 1) + " else " + std::to_string(n) +
                           " end"),
                  std::string::npos);
      }
    }
    ASSERT_EQ(texts.size(), 651u);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "shared"), 1);
    // Every item of a batch precedes those of the next one.
    const auto position = [&](const std::string& text) {
      return std::find(texts.begin(), texts.end(), text) - texts.begin();
    };
    EXPECT_LT(position("d0"), position("d300"));
    EXPECT_LT(position("d299"), position("d300"));
    EXPECT_LT(position("d599"), position("d600"));
    if (std::string(order) == "exact_match") {
      EXPECT_EQ(texts[0], "shared");  // source 1 before source 1650, both of lexeme 0
      EXPECT_EQ(texts[1], "d0");
      EXPECT_EQ(texts[2], "d1");
    } else {
      EXPECT_EQ(texts[0], "shared");
      EXPECT_EQ(texts[1], "d299");  // the lowest source of the first batch
      EXPECT_EQ(texts[300], "d0");  // the highest source of the first batch
      EXPECT_EQ(texts[301], "d599");
    }
  }
}

TEST_F(DefinitionRetrieval, FindsOneDefinitionByItsIdentifier) {
  SearchEngine every_source(dictionary_.connection(), SearchOptions{});
  EXPECT_EQ(every_source.definition_by_id(102).text, "hundred two");
  EXPECT_EQ(every_source.definition_by_id(999), DefinitionResult{});

  SearchOptions options;
  options.source_id = 1;
  options.source_label = "shortname";
  SearchEngine one_source(dictionary_.connection(), options);
  EXPECT_EQ(one_source.definition_by_id(101), (DefinitionResult{"hundred one", 1, "DEX", "ana"}));
  EXPECT_EQ(one_source.definition_by_id(102), DefinitionResult{});

  StatementLog log(dictionary_.connection());
  one_source.definition_by_id(101);
  ASSERT_EQ(log.texts().size(), 1u);
  EXPECT_EQ(log.texts()[0],
            "select definition.definition, definition.source_id, source.shortname, user.user "
            "from definition, source, user where definition.id=? and "
            "definition.source_id=source.id and definition.user_id=user.id and source.id=?");
}

TEST(SqlPlaceholders, JoinsQuestionMarksWithCommas) {
  EXPECT_EQ(sql_placeholders(0), "");
  EXPECT_EQ(sql_placeholders(1), "?");
  EXPECT_EQ(sql_placeholders(3), "?,?,?");
}

}  // namespace
}  // namespace orzu
