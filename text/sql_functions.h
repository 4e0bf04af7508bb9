// The SQL functions that every dictionary connection offers:
//   regex(subject, pattern)  1 when the ECMAScript pattern matches anywhere in
//                            the subject (bytes, case-sensitive), else 0; a
//                            pattern that does not compile gives 0.
//   similar(a, b)            edit_distance(a, b), or 999 for a NULL argument.
// Neither raises an SQL error for its input; only running out of memory in
// `similar` ends the statement (SQLITE_NOMEM). `regex` runs
// ecmascript_search (text/regex_search.h), which declines patterns heavy
// enough to exhaust the stack. `similar` keeps its second argument prepared
// as SQLite auxiliary data while that argument stays the same (a bound
// parameter over a scan). Safe on any connection and thread.
#pragma once

struct sqlite3;

namespace orzu {

// Registers both functions; the results of the registration are ignored.
void register_sql_functions(sqlite3* connection);

}  // namespace orzu
