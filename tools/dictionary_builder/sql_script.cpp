#include "tools/dictionary_builder/sql_script.h"

#include <stdexcept>

namespace orzu::builder {

void run_sql_script(sqlite3* connection, const std::string& sql) {
  char* message = nullptr;
  if (sqlite3_exec(connection, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
    const std::string text = message != nullptr ? message : sqlite3_errmsg(connection);
    sqlite3_free(message);
    throw std::runtime_error(text + " -- " + sql);
  }
}

}  // namespace orzu::builder
