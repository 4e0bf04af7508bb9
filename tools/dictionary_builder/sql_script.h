// run_sql_script: SQL that returns no rows (table definitions, triggers,
// pragmas, transaction control), one statement or several separated by
// semicolons, run on a builder's connection.
//
// Stops at the first statement that fails and throws std::runtime_error with
// SQLite's message, then " -- " and the whole script. Runs in the caller's
// transaction, if any. One thread per connection.
#pragma once

#include <sqlite3.h>

#include <string>

namespace orzu::builder {

void run_sql_script(sqlite3* connection, const std::string& sql);

}  // namespace orzu::builder
