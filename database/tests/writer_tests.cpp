// A component object and a writer in another process: the object holds no
// lock between requests, and a request holds its read lock until it ends,
// as any SQLite reader does. Linux only (the writer is a child process).
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <stdexcept>
#include <thread>
#include <vector>

#include "database/database_state.h"
#include "database/statement.h"
#include "testing/fixture_database.h"

extern char** environ;

namespace orzu {
namespace {

// The writer_probe program (see writer_probe.cpp), its standard output read
// through a pipe.
class Writer {
 public:
  Writer(const std::string& database, int busy_timeout_ms, int hold_ms = -1) {
    int pipe_ends[2];
    EXPECT_EQ(pipe(pipe_ends), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe_ends[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipe_ends[0]);
    const std::string timeout = std::to_string(busy_timeout_ms);
    const std::string hold = std::to_string(hold_ms);
    char* arguments[] = {const_cast<char*>(ORZU_WRITER_PROBE), const_cast<char*>(database.c_str()),
                         const_cast<char*>(timeout.c_str()),
                         hold_ms >= 0 ? const_cast<char*>(hold.c_str()) : nullptr, nullptr};
    EXPECT_EQ(posix_spawn(&process_, ORZU_WRITER_PROBE, &actions, nullptr, arguments, environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    close(pipe_ends[1]);
    output_ = fdopen(pipe_ends[0], "r");
  }
  ~Writer() {
    if (!finished_) exit_status();
    if (output_ != nullptr) std::fclose(output_);
  }
  Writer(const Writer&) = delete;
  Writer& operator=(const Writer&) = delete;

  // Blocks until the writer is about to write.
  bool ready() { return next_line() == "ready\n"; }
  // Blocks until a holding writer's row is in (its journal exists).
  bool writing() { return next_line() == "writing\n"; }
  bool still_running() {
    int status = 0;
    return waitpid(process_, &status, WNOHANG) == 0;
  }
  int exit_status() {
    int status = 0;
    waitpid(process_, &status, 0);
    finished_ = true;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

 private:
  std::string next_line() {
    char line[16] = {};
    return std::fgets(line, sizeof line, output_) != nullptr ? line : "";
  }

  pid_t process_ = 0;
  FILE* output_ = nullptr;
  bool finished_ = false;
};

constexpr int kCommitted = 0;
constexpr int kBusy = 5;

int64_t users(sqlite3* connection) {
  StatementHandle statement = prepare_statement(connection, "select count(*) from user");
  return statement.step_row() ? statement.column_int64(0) : -1;
}

TEST(DatabaseWriter, WritesBetweenRequestsAndWaitsForOneThatRuns) {
  test::FixtureDatabase fixture;
  fixture.exec("insert into user values (1, 'ana');");
  DatabaseState state([&] { return fixture.path_utf16(); });
  ASSERT_TRUE(state.open_database());
  {
    const RequestConnection request = state.connection_for_request();
    EXPECT_EQ(users(request.get()), 1);
  }

  // The object is idle: a writer that does not wait at all gets through.
  {
    Writer writer(fixture.path_utf8(), 0);
    EXPECT_EQ(writer.exit_status(), kCommitted);
  }
  {
    const RequestConnection request = state.connection_for_request();
    EXPECT_EQ(users(request.get()), 2);  // the change is seen by the next request

    // A request runs: a writer that does not wait is refused...
    {
      Writer writer(fixture.path_utf8(), 0);
      EXPECT_EQ(writer.exit_status(), kBusy);
    }
    EXPECT_EQ(users(request.get()), 2);
  }
  // ...and one that waits commits once the request has ended.
  std::optional<RequestConnection> request(state.connection_for_request());
  EXPECT_EQ(users(request->get()), 2);
  Writer writer(fixture.path_utf8(), 60000);
  ASSERT_TRUE(writer.ready());
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_TRUE(writer.still_running());
  EXPECT_EQ(users(request->get()), 2);  // the request reads on, in its own snapshot
  request.reset();
  EXPECT_EQ(writer.exit_status(), kCommitted);
  EXPECT_EQ(users(state.connection_for_request().get()), 3);
}

// Requests from 16 threads that overlap all the time, so that the process
// always holds a shared lock: a writer that waits (as an updater would, 10
// s) still commits every time, because new requests wait for it once it
// waits for them. (Its latency is a benchmark figure.)
TEST(DatabaseWriter, CommitsWhileSixteenThreadsOverlapOnOneObject) {
  test::FixtureDatabase fixture;
  DatabaseState state([&] { return fixture.path_utf16(); });
  ASSERT_TRUE(state.open_database());
  std::atomic<bool> stop{false};
  std::atomic<int> inconsistent{0};
  {
    std::vector<std::jthread> readers;
    for (int t = 0; t < 16; ++t) {
      readers.emplace_back([&] {
        while (!stop.load()) {
          try {
            const RequestConnection request = state.connection_for_request();
            const int64_t first = users(request.get());
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            // One snapshot for the whole request.
            if (users(request.get()) != first) ++inconsistent;
          } catch (const std::runtime_error&) {
            ++inconsistent;
          }
        }
      });
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    for (int commit = 0; commit < 5; ++commit) {
      Writer writer(fixture.path_utf8(), 10000);
      EXPECT_EQ(writer.exit_status(), kCommitted);
    }
    stop.store(true);
  }
  EXPECT_EQ(inconsistent.load(), 0);
  EXPECT_EQ(users(state.connection_for_request().get()), 5);
}

// An object whose first request falls while a writer's journal lies beside
// the file answers the open error then, and opens at a later request.
TEST(DatabaseWriter, AFirstRequestDuringAWriteIsTriedAgainAfterIt) {
  test::FixtureDatabase fixture;
  DatabaseState state([&] { return fixture.path_utf16(); });
  {
    Writer writer(fixture.path_utf8(), 0, 300);
    ASSERT_TRUE(writer.ready());
    ASSERT_TRUE(writer.writing());
    EXPECT_FALSE(state.open_database());
    EXPECT_EQ(writer.exit_status(), kCommitted);
  }
  ASSERT_TRUE(state.open_database());
  EXPECT_EQ(users(state.connection_for_request().get()), 1);
}

}  // namespace
}  // namespace orzu
