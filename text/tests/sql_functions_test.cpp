#include "text/sql_functions.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>

#include "database/statement.h"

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

}  // namespace
}  // namespace orzu
