#include "tools/dictionary_builder/neighbour_table.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "database/statement.h"
#include "text/neighbour_keys.h"
#include "tools/dictionary_builder/sql_script.h"

namespace orzu::builder {
namespace {

constexpr const char* kTables =
    "DROP TABLE IF EXISTS lexem_neighbour;"
    "DROP TABLE IF EXISTS lexem_neighbour_valid;"
    "CREATE TABLE lexem_neighbour ("
    "  neighbour_key TEXT NOT NULL,"
    "  inflection TEXT NOT NULL,"
    "  PRIMARY KEY (neighbour_key, inflection)"
    ") WITHOUT ROWID;"
    "CREATE TABLE lexem_neighbour_valid ("
    "  schema_version INTEGER NOT NULL,"
    "  lexem_max_rowid INTEGER"
    ");";

// Written after the rows, so that the writing itself does not fire them.
constexpr const char* kTriggers =
    "CREATE TRIGGER IF NOT EXISTS lexem_neighbour_stale_after_insert AFTER INSERT ON lexem"
    "  BEGIN DELETE FROM lexem_neighbour_valid; END;"
    "CREATE TRIGGER IF NOT EXISTS lexem_neighbour_stale_after_update AFTER UPDATE ON lexem"
    "  BEGIN DELETE FROM lexem_neighbour_valid; END;"
    "CREATE TRIGGER IF NOT EXISTS lexem_neighbour_stale_after_delete AFTER DELETE ON lexem"
    "  BEGIN DELETE FROM lexem_neighbour_valid; END;";

}  // namespace

uint64_t write_neighbour_table(sqlite3* connection) {
  run_sql_script(connection, kTables);
  // The distinct forms come sorted, so the keys of one form go in together;
  // the table's own order (by key) is reached by sorting them first.
  std::vector<std::pair<std::string, std::string>> rows;
  {
    StatementHandle forms =
        prepare_statement(connection, "SELECT DISTINCT inflection FROM lexem ORDER BY inflection");
    while (forms.step_row()) {
      const std::string_view form = forms.column_view(0);
      if (code_point_count(form) > kNeighbourFormMaxCodePoints) continue;
      for (std::string& key : neighbour_keys(form)) rows.emplace_back(std::move(key), form);
    }
  }
  std::sort(rows.begin(), rows.end());
  StatementHandle insert = prepare_statement(
      connection, "INSERT OR IGNORE INTO lexem_neighbour(neighbour_key, inflection) VALUES(?, ?)");
  for (const auto& [key, form] : rows) {
    insert.bind_text(1, key);
    insert.bind_text(2, form);
    if (insert.step() != StatementHandle::Step::done) {
      throw std::runtime_error(std::string("writing the neighbour table: ") +
                               sqlite3_errmsg(connection));
    }
    insert.reset();
  }
  run_sql_script(connection, kTriggers);
  stamp_neighbour_table(connection);
  return rows.size();
}

void stamp_neighbour_table(sqlite3* connection) {
  run_sql_script(connection,
                 "DELETE FROM lexem_neighbour_valid;"
                 "INSERT INTO lexem_neighbour_valid(schema_version, lexem_max_rowid)"
                 "  SELECT (SELECT schema_version FROM pragma_schema_version),"
                 "         (SELECT max(rowid) FROM lexem);");
}

}  // namespace orzu::builder
