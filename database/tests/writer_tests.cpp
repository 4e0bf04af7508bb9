// A component object and a writer in another process: a request holds its
// read lock until it ends, as any SQLite reader does; between requests the
// process keeps the lock only a moment, and gives it up at once to a writer
// that waits. Linux only (the writer is a child process).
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
#include "database/dictionary_file.h"
#include "database/read_only_vfs.h"
#include "database/shared_lock_lease.h"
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

  // The object is idle (the lock it kept after the request is gone): a
  // writer that does not wait at all gets through.
  std::this_thread::sleep_for(kSharedLockLinger * 25);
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

// A lease on a fixture dictionary, and a plain connection on its path (the
// same file, so that its lock counts with the lease's) whose transactions
// leave the file's own lease alone.
class LeaseOnAFixture {
 public:
  LeaseOnAFixture() {
    opened_ = open_dictionary_file(fixture.path_utf16());
    EXPECT_EQ(opened_.check, DictionaryFileCheck::usable);
    EXPECT_EQ(sqlite3_open_v2(fixture.path_utf8().c_str(), &connection_, SQLITE_OPEN_READONLY,
                              read_only_vfs_name()),
              SQLITE_OK);
  }
  ~LeaseOnAFixture() { sqlite3_close(connection_); }
  LeaseOnAFixture(const LeaseOnAFixture&) = delete;
  LeaseOnAFixture& operator=(const LeaseOnAFixture&) = delete;

  std::shared_ptr<SharedLockLease> lease(SharedLockLease::Clock::duration linger) const {
    return std::make_shared<SharedLockLease>(read_only_vfs_base(),
                                             opened_.file->connection_name(), linger);
  }
  // One read transaction that hands its lock over to the lease before it ends.
  void read_and_hand_over(SharedLockLease& lease) {
    ASSERT_EQ(sqlite3_exec(connection_, "begin; select count(*) from user", nullptr, nullptr,
                           nullptr),
              SQLITE_OK);
    lease.take_over();
    ASSERT_EQ(sqlite3_exec(connection_, "commit", nullptr, nullptr, nullptr), SQLITE_OK);
  }
  int no_wait_writer() const { return Writer(fixture.path_utf8(), 0).exit_status(); }

  test::FixtureDatabase fixture;

 private:
  DictionaryFileOpening opened_;
  sqlite3* connection_ = nullptr;
};

// The lease keeps the process's lock after the transaction that handed it
// over: a writer that does not wait is refused until the lease gives the
// lock back, which a waiting writer's sighting does at once, and the
// returning thread does once the lease has been idle for its linger.
TEST(DatabaseWriter, ALeaseKeepsTheLockUntilAWriterWaitsOrItIsIdle) {
  LeaseOnAFixture on;
  {
    const auto lease = on.lease(std::chrono::hours(1));
    on.read_and_hand_over(*lease);
    EXPECT_TRUE(lease->held());
    EXPECT_EQ(on.no_wait_writer(), kBusy);
    lease->writer_waits();
    EXPECT_FALSE(lease->held());
    EXPECT_EQ(on.no_wait_writer(), kCommitted);
    on.read_and_hand_over(*lease);  // not taken again while the writer is thought to wait
    EXPECT_FALSE(lease->held());
    lease->no_writer_waits();
    on.read_and_hand_over(*lease);
    EXPECT_TRUE(lease->held());
  }  // ends held: gives the lock back
  EXPECT_EQ(on.no_wait_writer(), kCommitted);

  const auto lease = on.lease(std::chrono::milliseconds(20));
  on.read_and_hand_over(*lease);
  EXPECT_TRUE(lease->held());
  for (int waited = 0; lease->held() && waited < 5000; waited += 10) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_FALSE(lease->held());
  EXPECT_EQ(on.no_wait_writer(), kCommitted);
}

// A fork finds the lease given back (the child would inherit SQLite's count
// of its lock without the lock), and the child takes none.
TEST(DatabaseWriter, AForkFindsNoLeaseHeld) {
  LeaseOnAFixture on;
  const auto lease = on.lease(std::chrono::hours(1));
  on.read_and_hand_over(*lease);
  ASSERT_TRUE(lease->held());

  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const bool none_inherited = !lease->held();
    lease->take_over();  // the child takes none
    _exit(none_inherited && !lease->held() ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_FALSE(lease->held());
  EXPECT_EQ(on.no_wait_writer(), kCommitted);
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
