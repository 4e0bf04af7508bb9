// The SQLite we link is the one the product is built and tested with: the checked
// 3.52.0 amalgamation, serialized threading, FTS5 with the trigram tokenizer.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>

namespace {

TEST(SqliteBuild, IsTheCheckedAmalgamationInSerializedMode) {
  EXPECT_STREQ(sqlite3_libversion(), "3.52.0");
  EXPECT_EQ(sqlite3_libversion_number(), 3052000);
  EXPECT_EQ(sqlite3_threadsafe(), 1);
}

TEST(SqliteBuild, TrigramTablesWork) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
  const char* setup =
      "create virtual table t using fts5(id unindexed, word, tokenize='trigram');"
      "insert into t values (1, 'lupta'), (2, 'lupte'), (3, 'casa');";
  ASSERT_EQ(sqlite3_exec(db, setup, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);

  sqlite3_stmt* statement = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db,
                               "select id from t where word match '\"upt\"' "
                               "order by bm25(t), id",
                               -1, &statement, nullptr),
            SQLITE_OK);
  std::string ids;
  while (sqlite3_step(statement) == SQLITE_ROW)
    ids += std::to_string(sqlite3_column_int(statement, 0));
  sqlite3_finalize(statement);
  sqlite3_close(db);
  EXPECT_EQ(ids, "12");
}

}  // namespace
