// regex_bench: what the SQL function `regex` costs on a whole dictionary.
//
// For each pattern it runs the statement of the regular-expression look-up
// without a prefix range, as an unanchored pattern runs it:
//   select distinct id from lexem where regex(inflection_dia, ?)
// over every form, and prints the time, the lexemes found (or "abandoned"
// when the function gave up on the pattern) and the floor: the same scan with
// a function that returns 0 at once. Asserts nothing.
//
// Usage: regex_bench DICTIONARY [PATTERN...]
// Without patterns it measures a fixed list of ordinary and hostile ones.
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "text/sql_functions.h"

namespace {

void floor_function(sqlite3_context* context, int, sqlite3_value**) {
  sqlite3_result_int(context, 0);
}

struct Run {
  double seconds = 0;
  long rows = 0;
  int result = SQLITE_DONE;
};

Run run_scan(sqlite3* connection, const char* function, const std::string& pattern) {
  const std::string sql =
      std::string("select distinct id from lexem where ") + function + "(inflection_dia, ?)";
  sqlite3_stmt* statement = nullptr;
  Run run;
  if (sqlite3_prepare_v2(connection, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
    std::fprintf(stderr, "cannot prepare: %s\n", sqlite3_errmsg(connection));
    run.result = SQLITE_ERROR;
    return run;
  }
  sqlite3_bind_text(statement, 1, pattern.data(), static_cast<int>(pattern.size()),
                    SQLITE_TRANSIENT);
  const auto start = std::chrono::steady_clock::now();
  while ((run.result = sqlite3_step(statement)) == SQLITE_ROW) ++run.rows;
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  sqlite3_finalize(statement);
  return run;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s DICTIONARY [PATTERN...]\n", argv[0]);
    return 2;
  }
  std::vector<std::string> patterns(argv + 2, argv + argc);
  if (patterns.empty()) {
    patterns = {"ă$",
                "(ab|cd)e",
                "^c.s.$",
                "a",
                "[0-9]",
                "^(.)\\1",
                "(.)\\1",
                "(..*)\\1",
                "\\bz",
                "(?=.*ș)(?=.*ț)",
                "(a*)*b",
                "^(.*)*(.*)*(.*)*x\\1",
                "^((.*)*)*((.*)*)*x\\1$"};
  }
  sqlite3* connection = nullptr;
  if (sqlite3_open_v2(argv[1], &connection, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    std::fprintf(stderr, "cannot open %s\n", argv[1]);
    sqlite3_close(connection);
    return 1;
  }
  sqlite3_exec(connection, "PRAGMA cache_size = 80000", nullptr, nullptr, nullptr);
  orzu::register_sql_functions(connection);
  sqlite3_create_function(connection, "regex_floor", 2, SQLITE_UTF8, nullptr, floor_function,
                          nullptr, nullptr);

  run_scan(connection, "regex_floor", "");  // brings the table into the page cache
  const Run floor = run_scan(connection, "regex_floor", "");
  std::printf("%-28s %10s %10s  %s\n", "pattern", "seconds", "lexemes", "outcome");
  std::printf("%-28s %10.3f %10ld  %s\n", "(floor: the scan alone)", floor.seconds, floor.rows, "");
  for (const std::string& pattern : patterns) {
    const Run run = run_scan(connection, "regex", pattern);
    std::printf("%-28s %10.3f %10ld  %s\n", pattern.c_str(), run.seconds, run.rows,
                run.result == SQLITE_DONE ? "complete" : sqlite3_errstr(run.result));
    std::fflush(stdout);
  }
  sqlite3_close(connection);
  return 0;
}
