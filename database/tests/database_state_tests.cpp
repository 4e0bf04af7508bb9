#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <latch>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "database/database_state.h"
#include "database/statement.h"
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
  EXPECT_EQ(state.connection_count(), 1u);

  sqlite3* connection = nullptr;
  {
    const RequestConnection request = state.connection_for_request();
    connection = request.get();
    ASSERT_NE(connection, nullptr);
    // One read transaction for the whole request.
    EXPECT_EQ(sqlite3_get_autocommit(connection), 0);
    EXPECT_EQ(sqlite3_db_readonly(connection, "main"), 1);
    EXPECT_EQ(query_integer(connection, "PRAGMA cache_size"), -kConnectionCacheKibibytes);
    EXPECT_EQ(query_integer(connection, "PRAGMA mmap_size"), 0);  // read, never mapped
    EXPECT_EQ(query_text(connection, "PRAGMA locking_mode"), "normal");
    EXPECT_EQ(query_integer(connection, "PRAGMA busy_timeout"), kBusyTimeoutMilliseconds);
    // Both functions exist on the connection (their behaviour is tested with them).
    EXPECT_GE(query_integer(connection, "SELECT regex('casa', 'as') + similar('casa', 'case')"), 0);
  }
  // Between requests the connection is out of its transaction, and serves again.
  EXPECT_EQ(sqlite3_get_autocommit(connection), 1);
  const RequestConnection again = state.connection_for_request();
  EXPECT_EQ(again.get(), connection);
  EXPECT_EQ(state.connection_count(), 1u);
}

// Objects on one file, and other connections, read side by side, also while
// every object is busy from several threads.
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
      for (int i = 0; i < 200; ++i) {
        if (t % 3 == 2) {
          if (query_integer(fixture.connection(), "select sum(id) from source") != 3) ++wrong;
          continue;
        }
        const RequestConnection request = (t % 3 == 0 ? first : second).connection_for_request();
        if (query_integer(request.get(), "select sum(id) from source") != 3) ++wrong;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(wrong.load(), 0);
}

// Requests at the same time get connections of their own, opened on demand
// and kept for later requests; past the limit a request waits for one.
TEST(DatabaseState, SimultaneousRequestsGetTheirOwnConnections) {
  FixtureDatabase fixture;
  fixture.exec("insert into source values (7, 'A', 'a');");
  DatabaseState state(fixed_path(fixture.path_utf16()));
  ASSERT_TRUE(state.open_database());

  std::vector<RequestConnection> held;
  for (std::size_t i = 0; i < kMaxConnections; ++i) {
    held.push_back(state.connection_for_request());
    EXPECT_EQ(query_integer(held.back().get(), "select id from source"), 7);
    for (std::size_t j = 0; j < i; ++j) EXPECT_NE(held[j].get(), held.back().get());
  }
  EXPECT_EQ(state.connection_count(), kMaxConnections);
  // Every connection is tuned like the first.
  for (const RequestConnection& request : held) {
    EXPECT_EQ(query_integer(request.get(), "PRAGMA cache_size"), -kConnectionCacheKibibytes);
    EXPECT_EQ(query_integer(request.get(), "PRAGMA mmap_size"), 0);
    EXPECT_EQ(query_integer(request.get(), "select similar('casa', 'case')"), 1);
  }

  std::atomic<bool> served{false};
  sqlite3* waited_for = held.back().get();
  sqlite3* got = nullptr;
  std::thread waiting([&] {
    const RequestConnection request = state.connection_for_request();
    got = request.get();
    served = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(served.load());  // all in use: it waits
  held.pop_back();
  waiting.join();
  EXPECT_EQ(got, waited_for);
  EXPECT_EQ(state.connection_count(), kMaxConnections);

  // Many threads, many requests: always the right answer, never more
  // connections than the limit.
  held.clear();
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 24; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 100; ++i) {
        const RequestConnection request = state.connection_for_request();
        StatementHandle statement = prepare_statement(request.get(), "select id from source");
        if (!statement.step_row() || statement.column_int64(0) != 7) ++wrong;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(wrong.load(), 0);
  EXPECT_EQ(state.connection_count(), kMaxConnections);
}

#ifndef _WIN32  // Windows does not let a file in use be renamed over or removed
// Connections the pool opens after the path has been replaced by a rename,
// or removed, still read the file the first open found; an object made
// after the replace reads the new one.
TEST(DatabaseState, EveryConnectionReadsTheFileTheFirstOpenFound) {
  FixtureDatabase first_file;
  FixtureDatabase second_file;
  second_file.exec("insert into source values (1, 'NOU', 'Nou');");
  const std::u16string path = first_file.path_utf16();
  DatabaseState state(fixed_path(path));
  ASSERT_TRUE(state.open_database());
  std::vector<RequestConnection> held;
  held.push_back(state.connection_for_request());

  std::filesystem::copy_file(second_file.path(), first_file.path().string() + ".next");
  std::filesystem::rename(first_file.path().string() + ".next", first_file.path());
  held.push_back(state.connection_for_request());
  {
    DatabaseState after_the_replace(fixed_path(path));
    ASSERT_TRUE(after_the_replace.open_database());
    EXPECT_EQ(query_integer(after_the_replace.connection_for_request().get(),
                            "select count(*) from source"),
              1);
  }
  std::filesystem::remove(first_file.path());
  held.push_back(state.connection_for_request());
  EXPECT_EQ(state.connection_count(), 3u);
  for (const RequestConnection& request : held) {
    EXPECT_EQ(query_integer(request.get(), "select count(*) from source"), 0);
  }
}
#endif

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
  EXPECT_EQ(state.connection_count(), 0u);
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

// A side file is a writer's passing state: the object that met one at its
// first request tries again at its next, with the same path and message,
// until the file is usable. Other failures stay final (see above).
TEST(DatabaseState, SideFilesAtTheFirstRequestAreTriedAgainLater) {
  FixtureDatabase fixture;
  const std::string journal = fixture.path_utf8() + "-journal";
  std::ofstream(journal, std::ios::binary) << std::string(512, 'j');
  std::atomic<int> path_requests{0};
  DatabaseState state([&] {
    ++path_requests;
    return fixture.path_utf16();
  });
  const std::u16string expected = u"Nu s-a putut deschide baza de date: " + fixture.path_utf16();
  for (int attempt = 0; attempt < 2; ++attempt) {
    EXPECT_FALSE(state.open_database());
    EXPECT_EQ(state.open_error(), expected);
    EXPECT_EQ(state.connection_count(), 0u);
  }
  std::filesystem::remove(journal);
  EXPECT_TRUE(state.open_database());
  EXPECT_TRUE(state.open_error().empty());
  EXPECT_EQ(query_integer(state.connection_for_request().get(), "select count(*) from source"), 0);
  EXPECT_EQ(path_requests.load(), 1);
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
    // Further connections use the same path.
    const RequestConnection one = present.connection_for_request();
    const RequestConnection two = present.connection_for_request();
    EXPECT_EQ(query_integer(two.get(), "select count(*) from lexem"), 0);

    DatabaseState absent(fixed_path(file.u16string() + u"ă"));
    EXPECT_FALSE(absent.open_database());
    EXPECT_EQ(absent.open_error(),
              u"Nu s-a putut deschide baza de date: " + file.u16string() + u"ă");
  }
  std::filesystem::remove_all(root);
}

// Many threads make the first request on one fresh object at the same
// moment: exactly one open happens, and every thread sees its outcome and,
// when it is open, reads through a connection of its own.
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
  std::vector<int64_t> read(kThreads, -1);
  std::vector<std::u16string> errors(kThreads);
  {
    std::vector<std::jthread> threads;
    for (int i = 0; i < kThreads; ++i) {
      threads.emplace_back([&, i] {
        start.arrive_and_wait();
        outcomes[i] = state.open_database() ? 1 : 0;
        errors[i] = state.open_error();
        if (outcomes[i] == 1) {
          const RequestConnection request = state.connection_for_request();
          read[i] = query_integer(request.get(), "select count(*) from source");
        }
      });
    }
  }
  EXPECT_EQ(path_requests.load(), 1);
  for (int i = 0; i < kThreads; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(outcomes[i], expect_open ? 1 : 0);
    EXPECT_EQ(errors[i], state.open_error());
    EXPECT_EQ(read[i], expect_open ? 0 : -1);
  }
  EXPECT_EQ(state.open_error().empty(), expect_open);
  EXPECT_LE(state.connection_count(), kMaxConnections);
}

TEST(DatabaseState, RacingFirstRequestsOpenOnce) {
  FixtureDatabase fixture;
  race_first_requests(fixture.path_utf16(), true);
  race_first_requests(test::unique_temporary_path("missing").u16string(), false);
}

}  // namespace
}  // namespace orzu
