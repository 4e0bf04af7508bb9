#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <latch>
#include <string>
#include <thread>
#include <vector>

#include "database/database_state.h"
#include "testing/fixture_database.h"
#include "text/utf16.h"

namespace orzu {
namespace {

using test::FixtureDatabase;

DatabasePathProvider fixed_path(std::u16string path) {
  return [path] { return path; };
}

std::string query_text(sqlite3* connection, const char* sql) {
  sqlite3_stmt* statement = nullptr;
  EXPECT_EQ(sqlite3_prepare_v2(connection, sql, -1, &statement, nullptr), SQLITE_OK) << sql;
  std::string value;
  if (sqlite3_step(statement) == SQLITE_ROW) {
    const auto* text = sqlite3_column_text(statement, 0);
    if (text != nullptr) value = reinterpret_cast<const char*>(text);
  }
  sqlite3_finalize(statement);
  return value;
}

int64_t query_integer(sqlite3* connection, const char* sql) {
  sqlite3_stmt* statement = nullptr;
  EXPECT_EQ(sqlite3_prepare_v2(connection, sql, -1, &statement, nullptr), SQLITE_OK) << sql;
  int64_t value = -1;
  if (sqlite3_step(statement) == SQLITE_ROW) value = sqlite3_column_int64(statement, 0);
  sqlite3_finalize(statement);
  return value;
}

TEST(DatabaseState, OpensReadOnlyTunedAndWithTheSqlFunctions) {
  FixtureDatabase fixture;
  DatabaseState state(fixed_path(fixture.path_utf16()));
  EXPECT_FALSE(state.open_attempted());
  ASSERT_TRUE(state.open_database());
  EXPECT_TRUE(state.open_attempted());
  EXPECT_TRUE(state.open_error().empty());

  sqlite3* connection = state.connection();
  ASSERT_NE(connection, nullptr);
  EXPECT_EQ(sqlite3_db_readonly(connection, "main"), 1);
  EXPECT_EQ(query_integer(connection, "PRAGMA cache_size"), 80000);
  EXPECT_EQ(query_text(connection, "PRAGMA locking_mode"), "exclusive");
  // Both functions exist on the connection (their behaviour is tested with them).
  EXPECT_GE(query_integer(connection, "SELECT regex('casa', 'as') + similar('casa', 'case')"), 0);
}

// The kept shared lock: objects on one file, and other connections, read
// side by side, also while every object is busy from several threads.
TEST(DatabaseState, SeveralObjectsReadTheSameFileAtOnce) {
  FixtureDatabase fixture;
  fixture.exec("insert into source values (1, 'A', 'a'), (2, 'B', 'b');");
  DatabaseState first(fixed_path(fixture.path_utf16()));
  DatabaseState second(fixed_path(fixture.path_utf16()));
  ASSERT_TRUE(first.open_database());
  ASSERT_TRUE(second.open_database());
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 6; ++t) {
    threads.emplace_back([&, t] {
      sqlite3* connection = t % 3 == 0   ? first.connection()
                            : t % 3 == 1 ? second.connection()
                                         : fixture.connection();
      for (int i = 0; i < 200; ++i) {
        if (query_integer(connection, "select sum(id) from source") != 3) ++wrong;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(wrong.load(), 0);
}

TEST(DatabaseState, FailedOpenIsStoredAndNeverRetried) {
  const std::filesystem::path missing = test::unique_temporary_path("missing");
  const std::u16string expected = u"Nu s-a putut deschide baza de date: " + missing.u16string();

  std::atomic<int> path_requests{0};
  DatabaseState state([&] {
    ++path_requests;
    return missing.u16string();
  });
  EXPECT_FALSE(state.open_database());
  EXPECT_EQ(utf16_to_utf8(state.open_error()), utf16_to_utf8(expected));
  EXPECT_EQ(state.connection(), nullptr);
  EXPECT_FALSE(std::filesystem::exists(missing));  // read-only: never created

  // Once the file appears, this object still answers its stored message...
  FixtureDatabase fixture;
  std::filesystem::copy_file(fixture.path(), missing);
  EXPECT_FALSE(state.open_database());
  EXPECT_EQ(utf16_to_utf8(state.open_error()), utf16_to_utf8(expected));
  EXPECT_EQ(path_requests.load(), 1);

  // ...while a new object opens it.
  {
    DatabaseState fresh(fixed_path(missing.u16string()));
    EXPECT_TRUE(fresh.open_database());
  }
  std::filesystem::remove(missing);
}

TEST(DatabaseState, NonAsciiPathIsOpenedAndNamedInTheMessage) {
  const std::filesystem::path root = test::unique_temporary_path("non-ascii");
  const std::filesystem::path file = root / u"dicționar" / u"bază";
  std::filesystem::create_directories(file.parent_path());
  {
    FixtureDatabase fixture;
    std::filesystem::copy_file(fixture.path(), file);
  }
  {
    DatabaseState present(fixed_path(file.u16string()));
    EXPECT_TRUE(present.open_database());

    DatabaseState absent(fixed_path(file.u16string() + u"ă"));
    EXPECT_FALSE(absent.open_database());
    EXPECT_EQ(absent.open_error(),
              u"Nu s-a putut deschide baza de date: " + file.u16string() + u"ă");
  }
  std::filesystem::remove_all(root);
}

// Many threads make the first request on one fresh object at the same
// moment: exactly one open happens, and every thread sees its outcome.
void race_first_requests(const std::u16string& path, bool expect_open) {
  constexpr int kThreads = 32;
  std::atomic<int> path_requests{0};
  DatabaseState state([&] {
    ++path_requests;
    std::this_thread::yield();
    return path;
  });
  std::latch start(kThreads);
  std::vector<int> outcomes(kThreads, -1);
  std::vector<sqlite3*> connections(kThreads, nullptr);
  std::vector<std::u16string> errors(kThreads);
  {
    std::vector<std::jthread> threads;
    for (int i = 0; i < kThreads; ++i) {
      threads.emplace_back([&, i] {
        start.arrive_and_wait();
        outcomes[i] = state.open_database() ? 1 : 0;
        connections[i] = state.connection();
        errors[i] = state.open_error();
      });
    }
  }
  EXPECT_EQ(path_requests.load(), 1);
  for (int i = 0; i < kThreads; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(outcomes[i], expect_open ? 1 : 0);
    EXPECT_EQ(connections[i], state.connection());
    EXPECT_EQ(errors[i], state.open_error());
  }
  EXPECT_EQ(state.open_error().empty(), expect_open);
}

TEST(DatabaseState, RacingFirstRequestsOpenOnce) {
  FixtureDatabase fixture;
  race_first_requests(fixture.path_utf16(), true);
  race_first_requests(test::unique_temporary_path("missing").u16string(), false);
}

}  // namespace
}  // namespace orzu
