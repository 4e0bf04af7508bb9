// The SQL functions that every dictionary connection offers:
//   regex(subject, pattern)  1 when the ECMAScript pattern matches anywhere in
//                            the subject (bytes, case-sensitive), else 0; a
//                            pattern that is refused or does not compile
//                            gives 0 (text/regex/regex_program.h says which).
//   similar(a, b)            edit_distance(a, b), or 999 for a NULL argument.
// Neither raises an SQL error for its input, with one exception: `regex`
// counts the matcher's steps over all the rows of a statement, and when they
// pass kRegexStepBudget (text/regex/regex_search.h) it abandons the pattern and ends
// the statement with the result code kRegexAbandoned and the message
// "regex: the pattern needs more work than allowed", so that no caller takes
// the rows found before for the whole answer. Running out of memory ends the
// statement with SQLITE_NOMEM.
//
// Both keep their second argument prepared as SQLite auxiliary data while it
// stays the same (a bound parameter over a scan): `regex` its compiled
// program and the steps left, `similar` its prepared query. Safe on any
// connection and thread.
#pragma once

#include <sqlite3.h>

#include <cstdint>

#include "text/regex/regex_search.h"

namespace orzu {

// The result code of a statement in which `regex` abandoned its pattern.
inline constexpr int kRegexAbandoned = SQLITE_ABORT;

// RegexRequestLimit: the work of one request, bounded as a whole. While one
// lives on a thread, every `regex` call made on that thread (in any
// statement, on any connection) also spends from its steps, and a statement
// starts with no more steps than the request has left: a request that runs
// several pattern look-ups (the retry without diacritics, the words of
// "def:") stays within one budget. The innermost of nested limits counts.
// Lives on the stack of the request's thread; not shared between threads.
class RegexRequestLimit {
 public:
  explicit RegexRequestLimit(uint64_t steps = kRegexStepBudget);
  ~RegexRequestLimit();
  RegexRequestLimit(const RegexRequestLimit&) = delete;
  RegexRequestLimit& operator=(const RegexRequestLimit&) = delete;

  uint64_t left() const { return left_; }
  void spend(uint64_t steps) { left_ -= steps < left_ ? steps : left_; }

 private:
  uint64_t left_;
  RegexRequestLimit* outer_;
};

// Registers both functions; the results of the registration are ignored.
// Each statement gives `regex` regex_step_budget steps (tests use smaller
// ones).
void register_sql_functions(sqlite3* connection, uint64_t regex_step_budget = kRegexStepBudget);

}  // namespace orzu
