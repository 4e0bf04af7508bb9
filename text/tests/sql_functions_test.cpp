#include "text/sql_functions.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>

#include "database/statement.h"
#include "text/regex/regex_matcher.h"
#include "text/regex/regex_program.h"

namespace orzu {
namespace {

// An in-memory connection with the two functions, as every dictionary
// connection has them.
class SqlFunctions : public ::testing::Test {
 protected:
  SqlFunctions() {
    sqlite3_open(":memory:", &connection_);
    register_sql_functions(connection_);
  }
  ~SqlFunctions() override { sqlite3_close(connection_); }

  // The one integer that `select <expression>` gives.
  int select_int(const std::string& expression) {
    StatementHandle statement = prepare_statement(connection_, "select " + expression);
    EXPECT_TRUE(statement.step_row()) << expression;
    return statement.column_int(0);
  }

  void exec(const std::string& sql) {
    ASSERT_EQ(sqlite3_exec(connection_, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK)
        << sqlite3_errmsg(connection_);
  }

  sqlite3* connection_ = nullptr;
};

TEST_F(SqlFunctions, RegexSearchesTheSubject) {
  const std::pair<std::string, int> cases[] = {
      {"regex('casă', 'as')", 1},        {"regex('casă', '^as')", 0},
      {"regex('casă', 'ă$')", 1},        {"regex('Casa', 'casa')", 0},
      {"regex('casa', '(')", 0},         {"regex(NULL, 'a')", 0},
      {"regex('a', NULL)", 0},           {"regex(123, '^12')", 1},
      {"regex('casa', '^c.s[aă]$')", 1}, {"regex('abab', '(ab)\\1')", 1},
      {"regex('casa', '[')", 0},         {"regex('casa', 'a{2,1}')", 0},
  };
  for (const auto& [expression, expected] : cases) {
    SCOPED_TRACE(expression);
    EXPECT_EQ(select_int(expression), expected);
  }
}

TEST_F(SqlFunctions, ABadPatternLeavesTheStatementRunning) {
  exec("create table word(text); insert into word values ('casa'), ('masa'), (NULL);");
  StatementHandle statement =
      prepare_statement(connection_, "select count(*), sum(regex(text, '(')) from word");
  ASSERT_TRUE(statement.step_row());
  EXPECT_EQ(statement.column_int(0), 3);
  EXPECT_EQ(statement.column_int(1), 0);
}

// A pattern that finds nothing in a row after many steps, always as many:
// the budgets below are counted in rows of it.
constexpr char kHeavyPattern[] = "^(.*)*(.*)*(.*)*x\\1";
constexpr char kHeavyRow[] = "aaaaaa";

uint64_t steps_for_heavy_row() {
  const RegexProgram program = RegexProgram::compile(kHeavyPattern);
  RegexMatcher matcher;
  RegexStepBudget measure(1'000'000'000);
  EXPECT_EQ(matcher.search(program, kHeavyRow, measure), RegexOutcome::kNoMatch);
  return 1'000'000'000 - measure.left();
}

// Issue 11, fault 1, in SQL: `regex` keeps one compiled pattern and one
// budget for all the rows of a statement. Rows that each fit the budget but
// not all together abandon the pattern, and the statement ends with
// kRegexAbandoned instead of passing off the rows before as the answer; a new
// run of the statement starts with a new budget.
TEST_F(SqlFunctions, RegexSpendsOneBudgetOverTheWholeStatement) {
  const std::string pattern = kHeavyPattern;
  const std::string heavy_row = kHeavyRow;
  const uint64_t one_row = steps_for_heavy_row();
  register_sql_functions(connection_, one_row * 3 + one_row / 2);

  exec("create table word(text);");
  const std::string insert = "insert into word values ('" + heavy_row + "');";
  for (int i = 0; i < 3; ++i) exec(insert);
  StatementHandle three_rows =
      prepare_statement(connection_, "select count(*) from word where regex(text, ?)");
  for (int run = 0; run < 2; ++run) {
    sqlite3_reset(three_rows.get());
    three_rows.bind_text(1, pattern);
    ASSERT_EQ(three_rows.step(), StatementHandle::Step::row);
    EXPECT_EQ(three_rows.column_int(0), 0);
  }
  three_rows.finalize();

  exec(insert);
  StatementHandle four_rows =
      prepare_statement(connection_, "select text, regex(text, ?) from word");
  four_rows.bind_text(1, pattern);
  int rows_before = 0;
  while (four_rows.step() == StatementHandle::Step::row) ++rows_before;
  EXPECT_EQ(rows_before, 3);
  EXPECT_EQ(four_rows.last_result(), kRegexAbandoned);
  EXPECT_STREQ(sqlite3_errmsg(connection_), "regex: the pattern needs more work than allowed");
}

// A request that runs several pattern statements (a retry without
// diacritics, the words of "def:") spends one budget over all of them.
TEST_F(SqlFunctions, ARequestLimitBoundsEveryStatementOfTheRequest) {
  const std::string pattern = kHeavyPattern;
  const std::string heavy_row = kHeavyRow;
  const uint64_t one_row = steps_for_heavy_row();
  exec("create table word(text); insert into word values ('" + heavy_row + "');");

  const auto run_once = [&] {
    StatementHandle statement =
        prepare_statement(connection_, "select count(*) from word where regex(text, ?)");
    statement.bind_text(1, pattern);
    statement.step();
    return statement.last_result();
  };
  {
    const RegexRequestLimit limit(one_row * 2 + one_row / 2);
    EXPECT_EQ(run_once(), SQLITE_ROW);
    EXPECT_EQ(run_once(), SQLITE_ROW);
    EXPECT_LT(limit.left(), one_row);
    EXPECT_EQ(run_once(), kRegexAbandoned);  // each statement alone would fit
    {
      const RegexRequestLimit inner(one_row * 2);  // the innermost counts
      EXPECT_EQ(run_once(), SQLITE_ROW);
    }
    EXPECT_EQ(run_once(), kRegexAbandoned);
  }
  EXPECT_EQ(run_once(), SQLITE_ROW);  // no limit once the request is over
}

TEST_F(SqlFunctions, SimilarIsTheEditDistance) {
  const std::pair<std::string, int> cases[] = {
      {"similar('casa', 'casa')", 0},
      {"similar('casa', 'cas')", 1},
      {"similar('casa', 'asca')", 2},
      {"similar('', 'abc')", 3},
      {"similar('ș', 's')", 1},
      {"similar(NULL, 'casa')", 999},
      {"similar('casa', NULL)", 999},
      {"similar(12, 13)", 1},
      // An empty blob has no text at all: it measures as the empty text.
      {"similar(x'', 'ab')", 2},
      {"similar('ab', x'')", 2},
  };
  for (const auto& [expression, expected] : cases) {
    SCOPED_TRACE(expression);
    EXPECT_EQ(select_int(expression), expected);
  }
}

// similar keeps its prepared second argument between rows: a scan must give
// every row its own distance, and a new binding must not reuse the old one.
TEST_F(SqlFunctions, SimilarScansWithABoundQuery) {
  exec(
      "create table lexem(inflection);"
      "insert into lexem values ('casa'), ('casă'), ('masa'), ('cas'), ('rasta'), (NULL);");
  StatementHandle statement = prepare_statement(
      connection_,
      "select group_concat(inflection, ',') from lexem where similar(inflection, ?) < 2");
  for (const auto& [query, expected] :
       {std::pair<std::string, std::string>{"casa", "casa,casă,masa,cas"},
        {"rasa", "casa,masa,rasta"}}) {
    SCOPED_TRACE(query);
    sqlite3_reset(statement.get());
    statement.bind_text(1, query);
    ASSERT_TRUE(statement.step_row());
    EXPECT_EQ(statement.column_text(0), expected);
  }
}

// A second argument that changes from row to row is read on every row.
TEST_F(SqlFunctions, SimilarWithAQueryFromEachRow) {
  exec(
      "create table pair(a, b);"
      "insert into pair values ('casa', 'casa'), ('casa', 'masă'), ('ab', 'ba'), ('x', NULL),"
      " (NULL, 'x'), ('lupta', 'lupte'), ('', 'abc');");
  StatementHandle statement = prepare_statement(
      connection_,
      "select group_concat(similar(a, b), ',') from (select * from pair order by rowid)");
  ASSERT_TRUE(statement.step_row());
  EXPECT_EQ(statement.column_text(0), "0,2,2,999,999,1,3");
}

}  // namespace
}  // namespace orzu
