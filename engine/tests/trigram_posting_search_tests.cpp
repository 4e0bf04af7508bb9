#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "database/statement.h"
#include "engine/search_engine.h"
#include "engine/tests/engine_fixture.h"
#include "engine/trigram_expression.h"
#include "engine/trigram_posting_lists.h"
#include "engine/trigram_posting_search.h"
#include "engine/trigram_ranking.h"
#include "text/edit_distance.h"
#include "tools/dictionary_builder/trigram_postings.h"

namespace orzu {
namespace {

using engine_testing::Dictionary;
using engine_testing::lexeme_ids;
using engine_testing::StatementLog;

constexpr const char* kStatement =
    "select rowid, bm25(lexem_trigram), lex_id, inflection from lexem_trigram where inflection "
    "match ? order by bm25(lexem_trigram) limit 1000";
constexpr const char* kEngineStatement =
    "select lex_id, lexem, inflection from lexem_trigram where inflection match ? order by "
    "bm25(lexem_trigram) limit 1000";

// Forms of five to twelve letters over three, so that many are equal (ties,
// also across the limit of 1000 rows, with the default count) and many
// repeat a trigram, each the only form of its lexeme, in the trigram index,
// with its posting lists.
void fill_crowded_forms(Dictionary& dictionary, int64_t count = 2400) {
  const char letters[] = {'a', 'n', 's'};
  uint32_t state = 12345;
  const auto next = [&state](uint32_t below) {
    state = state * 1103515245u + 12345u;
    return (state >> 16) % below;
  };
  dictionary.exec("begin");
  for (int64_t id = 1; id <= count; ++id) {
    std::string form;
    const uint32_t length = 5 + next(8);
    for (uint32_t k = 0; k < length; ++k) form.push_back(letters[next(3)]);
    dictionary.add_word(id, form, form);
    dictionary.exec("insert into lexem_trigram values (" + std::to_string(id) + ", '" + form +
                    "', '" + form + "')");
  }
  dictionary.exec("commit");
  builder::write_trigram_postings(dictionary.connection());
}

struct StatementRow {
  uint32_t rowid;
  double bm25;
  int64_t lexeme;
  std::string inflection;
};

std::vector<StatementRow> statement_rows(sqlite3* connection, const std::string& text) {
  StatementHandle statement = prepare_statement(connection, kStatement);
  statement.bind_text(1, trigram_expression(text));
  std::vector<StatementRow> rows;
  while (statement.step_row()) {
    rows.push_back({static_cast<uint32_t>(statement.column_int64(0)),
                    sqlite3_column_double(statement.get(), 1), statement.column_int64(2),
                    statement.column_text(3)});
  }
  return rows;
}

std::vector<RankedTrigramRow> ranked_rows(const TrigramPostingLists& index, const std::string& text,
                                          double floor, std::size_t limit = 1000) {
  std::map<std::string, TrigramPostingList> lists;
  std::vector<const TrigramPostingList*> phrases;
  for (std::size_t i = 0; i + 3 <= text.size(); ++i) {
    const std::string trigram = text.substr(i, 3);
    if (!lists.contains(trigram)) lists.emplace(trigram, index.list(trigram).value());
    phrases.push_back(&lists.at(trigram));
  }
  return rank_trigram_rows(phrases, index.totals(), limit, floor);
}

bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Where the arithmetic cannot be FTS5's (x87), the lists are never used.
#define SKIP_UNLESS_RANKING_IS_EXACT()                                     \
  if (!trigram_ranking_is_exact()) {                                       \
    GTEST_SKIP() << "double arithmetic with excess precision: FTS5 ranks"; \
  }

// Short and long texts, repeated trigrams, trigrams no form holds.
const char* const kTexts[] = {"banana", "ananas",       "aaaaaa",    "nanana", "sanasa", "sssss",
                              "snass",  "asasasasasas", "nasnasnas", "zzzas",  "asnsz"};

TEST(TrigramRanking, GivesTheStatementsRowsScoresAndTies) {
  SKIP_UNLESS_RANKING_IS_EXACT();
  Dictionary dictionary;
  fill_crowded_forms(dictionary);
  const std::optional<TrigramPostingLists> index =
      TrigramPostingLists::open(dictionary.connection());
  ASSERT_TRUE(index.has_value());
  std::size_t cut_in_a_tie = 0;
  for (const char* text : kTexts) {
    SCOPED_TRACE(text);
    const std::vector<StatementRow> expected = statement_rows(dictionary.connection(), text);
    const std::vector<RankedTrigramRow> ranked = ranked_rows(*index, text, 0.0);
    ASSERT_EQ(ranked.size(), expected.size());
    for (std::size_t k = 0; k < ranked.size(); ++k) {
      ASSERT_EQ(ranked[k].rowid, expected[k].rowid) << "row " << k;
      ASSERT_TRUE(same_bits(-ranked[k].score, expected[k].bm25)) << "row " << k;
    }
    // The limit falls between rows of one score: the statement keeps the
    // lower rowids.
    const std::vector<RankedTrigramRow> past_the_limit = ranked_rows(*index, text, 0.0, 1001);
    if (past_the_limit.size() == 1001 && past_the_limit[999].score == past_the_limit[1000].score) {
      ++cut_in_a_tie;
    }
    // A floor leaves out only rows below it, and keeps the order.
    if (expected.size() < 10) continue;
    const double floor = ranked[expected.size() / 2].score;
    const std::vector<RankedTrigramRow> above = ranked_rows(*index, text, floor);
    ASSERT_GE(above.size(), expected.size() / 2 + 1);
    for (std::size_t k = 0; k < above.size(); ++k) {
      EXPECT_EQ(above[k].rowid, ranked[k].rowid);
      EXPECT_GE(above[k].score, floor);
    }
  }
  EXPECT_GT(cut_in_a_tie, 0u);  // the fixture does reach the case
}

TEST(TrigramPostingSearch, AnswersAsTheStatementFollowedByItsFilter) {
  SKIP_UNLESS_RANKING_IS_EXACT();
  Dictionary dictionary;
  fill_crowded_forms(dictionary);
  for (const char* text : kTexts) {
    SCOPED_TRACE(text);
    LexemeMatches expected;
    for (const StatementRow& row : statement_rows(dictionary.connection(), text)) {
      if (edit_distance(row.inflection, text) < 2) expected.push_back({row.lexeme, text});
    }
    EXPECT_EQ(trigram_posting_search(dictionary.connection(), text, text), expected);
  }
}

// Texts whose trigrams FTS5 might read otherwise than their bytes.
TEST(TrigramPostingSearch, LeavesTextsItCannotReadAsFts5DoesToTheStatement) {
  SKIP_UNLESS_RANKING_IS_EXACT();
  Dictionary dictionary;
  fill_crowded_forms(dictionary);
  for (const char* text : {"ban\"ana", "BANANA", "banan\xC3\xA9", "ban ana", "bana\tna"}) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(trigram_posting_search(dictionary.connection(), text, text).has_value());
  }
  EXPECT_TRUE(trigram_posting_search(dictionary.connection(), "ban-ana", "ban-ana").has_value());
}

// The lists answer while they match the index; missing, of another layout
// or outdated by a change to the index, they leave the look-up to FTS5,
// which then finds the changed rows too.
TEST(TrigramPostingSearch, ServesOnlyWhileTheListsMatchTheIndex) {
  const auto engine_statement_ran = [](const StatementLog& log) {
    for (const std::string& text : log.texts()) {
      if (text == kEngineStatement) return true;
    }
    return false;
  };
  const char* const changes[] = {
      "insert into lexem_trigram values (2000, 'bananx', 'bananx')",
      "delete from lexem_trigram where rowid = 1",
      "update lexem_trigram set inflection = 'bananx' where rowid = 1",
      "update lexem_trigram_posting_valid set format = 2",
      "drop table lexem_trigram_posting_valid",
      "drop table lexem_trigram_posting",
  };
  for (const char* change : changes) {
    SCOPED_TRACE(change);
    Dictionary dictionary;
    fill_crowded_forms(dictionary, 200);
    dictionary.add_word(2000, "bananx", "bananx");
    {
      SearchEngine engine(dictionary.connection(), SearchOptions{});
      StatementLog log(dictionary.connection());
      engine.lookup_similar("banana");
      EXPECT_EQ(engine_statement_ran(log), !trigram_ranking_is_exact());
    }
    dictionary.exec(change);
    SearchEngine engine(dictionary.connection(), SearchOptions{});
    StatementLog log(dictionary.connection());
    const LexemeMatches matches = engine.lookup_similar("banana");
    EXPECT_TRUE(engine_statement_ran(log));
    LexemeMatches expected;
    for (const StatementRow& row : statement_rows(dictionary.connection(), "banana")) {
      if (edit_distance(row.inflection, "banana") < 2) expected.push_back({row.lexeme, "banana"});
    }
    EXPECT_EQ(matches, expected);
  }
}

}  // namespace
}  // namespace orzu
