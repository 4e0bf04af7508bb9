#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "database/statement.h"
#include "engine/search_engine.h"
#include "testing/fixture_database.h"
#include "text/sql_functions.h"

namespace orzu {
namespace {

// A second connection on a fixture's file, with a statement cache. The cache
// is released before the connection closes, and closing must then succeed:
// a statement left behind would make sqlite3_close fail.
class CachedConnection {
 public:
  explicit CachedConnection(const test::FixtureDatabase& fixture) {
    sqlite3_open_v2(fixture.path_utf8().c_str(), &connection_, SQLITE_OPEN_READONLY, nullptr);
    register_sql_functions(connection_);
    enable_statement_cache(connection_);
  }
  ~CachedConnection() {
    release_statement_cache(connection_);
    EXPECT_EQ(sqlite3_close(connection_), SQLITE_OK);
  }
  CachedConnection(const CachedConnection&) = delete;
  CachedConnection& operator=(const CachedConnection&) = delete;

  sqlite3* get() const { return connection_; }

 private:
  sqlite3* connection_ = nullptr;
};

TEST(PrepareStatement, RefusedTextThrowsWithTheErrorAndTheWholeSql) {
  test::FixtureDatabase fixture;
  CachedConnection cached(fixture);
  const std::string sql = "select id, shortname, name from sourcex order by id";
  for (sqlite3* connection : {fixture.connection(), cached.get()}) {
    SCOPED_TRACE(connection == cached.get() ? "with a statement cache" : "without");
    for (int attempt = 0; attempt < 2; ++attempt) {
      try {
        prepare_statement(connection, sql);
        FAIL() << "no exception";
      } catch (const std::runtime_error& error) {
        EXPECT_EQ(std::string(error.what()),
                  "sqlite3_prepare_v2 failed: no such table: sourcex -- " + sql);
      }
    }
  }
}

class StatementCacheTest : public ::testing::Test {
 protected:
  StatementCacheTest() {
    fixture_.exec("insert into source values (1, 'A', 'a'), (2, 'B', 'b'), (3, 'C', 'c');");
  }

  std::vector<int64_t> ids(StatementHandle& statement) {
    std::vector<int64_t> read;
    while (statement.step_row()) read.push_back(statement.column_int64(0));
    return read;
  }

  test::FixtureDatabase fixture_;
  CachedConnection cached_{fixture_};
};

TEST_F(StatementCacheTest, AReusedStatementStartsAfreshWithNoBindings) {
  const std::string sql = "select id from source where id >= ? order by id";
  sqlite3_stmt* first = nullptr;
  {
    StatementHandle statement = prepare_statement(cached_.get(), sql);
    first = statement.get();
    statement.bind_int(1, 2);
    ASSERT_TRUE(statement.step_row());  // left in the middle of its rows
    EXPECT_EQ(statement.column_int64(0), 2);
  }
  StatementHandle again = prepare_statement(cached_.get(), sql);
  EXPECT_EQ(again.get(), first);
  EXPECT_EQ(ids(again), std::vector<int64_t>{});  // id >= NULL: the binding is gone
  again.finalize();

  StatementHandle third = prepare_statement(cached_.get(), sql);
  third.bind_int(1, 1);
  EXPECT_EQ(ids(third), (std::vector<int64_t>{1, 2, 3}));
}

TEST_F(StatementCacheTest, HandlesOfOneTextAtOnceHaveTheirOwnStatements) {
  const std::string sql = "select id from source order by id";
  StatementHandle outer = prepare_statement(cached_.get(), sql);
  ASSERT_TRUE(outer.step_row());
  {
    StatementHandle inner = prepare_statement(cached_.get(), sql);
    EXPECT_NE(inner.get(), outer.get());
    EXPECT_EQ(ids(inner), (std::vector<int64_t>{1, 2, 3}));
  }
  EXPECT_EQ(outer.column_int64(0), 1);
  EXPECT_EQ(ids(outer), (std::vector<int64_t>{2, 3}));
}

TEST_F(StatementCacheTest, MoreTextsThanItKeepsAndReleasedStatementsStayCorrect) {
  for (int round = 0; round < 2; ++round) {
    for (std::size_t i = 0; i < 3 * kStatementCacheTexts; ++i) {
      StatementHandle statement = prepare_statement(cached_.get(), "select " + std::to_string(i));
      ASSERT_TRUE(statement.step_row());
      EXPECT_EQ(statement.column_int64(0), static_cast<int64_t>(i));
    }
  }
  // A statement taken over by the caller never returns to the cache.
  StatementHandle statement = prepare_statement(cached_.get(), "select 1");
  sqlite3_finalize(statement.release());
  StatementHandle again = prepare_statement(cached_.get(), "select 1");
  ASSERT_TRUE(again.step_row());
  EXPECT_EQ(again.column_int64(0), 1);
}

TEST_F(StatementCacheTest, ThreadsSharingTheConnectionGetRightAnswers) {
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 400; ++i) {
        const int k = (t + i) % 4;
        StatementHandle statement =
            prepare_statement(cached_.get(), "select ? + " + std::to_string(k));
        statement.bind_int(1, i);
        if (!statement.step_row() || statement.column_int64(0) != i + k) ++wrong;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(wrong.load(), 0);
}

// Every kind of search answers the same with and without the cache, also
// when the cached statements are used a second and third time.
TEST(StatementCache, SearchesAnswerAsWithoutIt) {
  test::FixtureDatabase fixture;
  fixture.exec(
      "insert into source values (1, 'DEX', 'Dicționar'), (2, 'MDA', 'Mic dicționar');"
      "insert into user values (1, 'ana');"
      "insert into lexem values (1, 'casă', 'casa', 'casă'), (1, 'casă', 'case', 'case'),"
      " (2, 'masă', 'masa', 'masă'), (2, 'masă', 'mese', 'mese'),"
      " (3, 'luptă', 'lupta', 'luptă'), (3, 'luptă', 'lupte', 'lupte');"
      "insert into lexem_trigram (lex_id, lexem, inflection) select distinct id, lexem, "
      "inflection from lexem;"
      "insert into definition values (10, '@CASĂ@ #s. f.# Clădire.', 1, 1),"
      " (11, 'Casă mare, masă.', 2, 1), (12, '@MASĂ@ Mobilă.', 1, 1), (13, 'Luptă.', 2, 1);"
      "insert into lexem_definition values (1, 10), (1, 11), (2, 12), (3, 13);"
      "insert into defindex values (10, 1, 0), (11, 1, 0), (11, 2, 2), (12, 2, 0), (13, 3, 0);"
      "insert into abbreviation values (1, 's. f.', 'substantiv feminin');");
  CachedConnection cached(fixture);
  register_sql_functions(fixture.connection());

  struct Case {
    const char* text;
    bool similar_fallback;
    bool search_definitions;
  };
  const Case cases[] = {{"casă", false, false},     {"case", false, false}, {"câsa", false, false},
                        {"zzz", false, false},      {"cqsa", true, false},  {"luptx", true, false},
                        {"casă masă", false, true}, {"masă", false, true}};
  int answered = 0;
  for (int round = 0; round < 3; ++round) {
    for (const Case& c : cases) {
      SCOPED_TRACE(::testing::Message() << c.text << ", round " << round);
      SearchOptions options;
      options.similar_fallback = c.similar_fallback;
      options.search_definitions = c.search_definitions;
      options.abbreviations = "expanded";
      SearchEngine plain(fixture.connection(), options);
      SearchEngine with_cache(cached.get(), options);
      const DefinitionResults expected = plain.run_query(c.text);
      EXPECT_EQ(with_cache.run_query(c.text), expected);
      EXPECT_EQ(with_cache.list_sources(), plain.list_sources());
      if (!expected.empty()) ++answered;
    }
  }
  EXPECT_EQ(answered, 3 * 7);  // every case but 'zzz' finds something
}

}  // namespace
}  // namespace orzu
