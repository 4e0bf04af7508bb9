// writer_probe: another process that updates a dictionary in place, for the
// tests of how a component object's reads and a writer get along.
//
//   writer_probe DATABASE BUSY_TIMEOUT_MS [HOLD_MS]
//
// Opens the file read-write with the given busy timeout, writes "ready" and
// a line feed to standard output once the write is about to be tried, then
// adds one user in a transaction of its own. With HOLD_MS, it writes
// "writing" and a line feed once the row is in (its -journal lies beside
// the file then) and waits that long before it commits. Exit status: 0
// committed, 5 (SQLITE_BUSY) when the file stayed locked for the whole
// timeout, 1 for any other failure, 2 for a usage error.
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) {
    std::fprintf(stderr, "usage: writer_probe DATABASE BUSY_TIMEOUT_MS [HOLD_MS]\n");
    return 2;
  }
  sqlite3* connection = nullptr;
  if (sqlite3_open_v2(argv[1], &connection, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    std::fprintf(stderr, "writer_probe: cannot open %s\n", argv[1]);
    return 1;
  }
  sqlite3_busy_timeout(connection, std::atoi(argv[2]));
  std::printf("ready\n");
  std::fflush(stdout);
  char* message = nullptr;
  int result = sqlite3_exec(connection,
                            "begin immediate;"
                            "insert into user(id, user) "
                            "  values ((select coalesce(max(id), 0) + 1 from user), 'probe');",
                            nullptr, nullptr, &message);
  if (result == SQLITE_OK && argc == 4) {
    std::printf("writing\n");
    std::fflush(stdout);
    std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(argv[3])));
  }
  if (result == SQLITE_OK) result = sqlite3_exec(connection, "commit;", nullptr, nullptr, &message);
  if (result != SQLITE_OK) {
    std::fprintf(stderr, "writer_probe: %s\n", message != nullptr ? message : "failed");
  }
  sqlite3_free(message);
  sqlite3_close(connection);  // also rolls back what did not commit
  if (result == SQLITE_OK) return 0;
  return (result & 0xFF) == SQLITE_BUSY ? 5 : 1;
}
