// Helpers shared by the engine's tests.
//
// Dictionary: a FixtureDatabase with the SQL functions of a real dictionary
// connection registered and short ways to add rows. StatementLog: records
// every statement that runs on a connection (its text and its text with the
// bound values), through SQLite's statement trace. Both are for one test on
// one thread.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/search_engine.h"
#include "testing/fixture_database.h"
#include "text/sql_functions.h"

namespace orzu::engine_testing {

class Dictionary {
 public:
  Dictionary() { register_sql_functions(database_.connection()); }

  sqlite3* connection() const { return database_.connection(); }
  void exec(std::string_view sql) { database_.exec(sql); }

  // One form of a lexeme. Texts must not hold an apostrophe.
  void add_form(int64_t lexeme_id, std::string_view headword, std::string_view inflection,
                std::string_view inflection_dia) {
    exec("insert into lexem values (" + std::to_string(lexeme_id) + ", '" + std::string(headword) +
         "', '" + std::string(inflection) + "', '" + std::string(inflection_dia) + "')");
  }
  // A lexeme whose only form is its headword.
  void add_word(int64_t lexeme_id, std::string_view headword, std::string_view inflection) {
    add_form(lexeme_id, headword, inflection, headword);
  }
  void add_source(int32_t id, std::string_view shortname, std::string_view name) {
    exec("insert into source values (" + std::to_string(id) + ", '" + std::string(shortname) +
         "', '" + std::string(name) + "')");
  }
  void add_user(int32_t id, std::string_view name) {
    exec("insert into user values (" + std::to_string(id) + ", '" + std::string(name) + "')");
  }
  // A definition by user 1, attached to the given lexemes.
  void add_definition(int64_t id, std::string_view body, int32_t source_id,
                      const std::vector<int64_t>& lexeme_ids) {
    exec("insert into definition values (" + std::to_string(id) + ", '" + std::string(body) +
         "', " + std::to_string(source_id) + ", 1)");
    for (int64_t lexeme_id : lexeme_ids) {
      exec("insert into lexem_definition values (" + std::to_string(lexeme_id) + ", " +
           std::to_string(id) + ")");
    }
  }

 private:
  test::FixtureDatabase database_;
};

class StatementLog {
 public:
  explicit StatementLog(sqlite3* connection) : connection_(connection) {
    sqlite3_trace_v2(connection_, SQLITE_TRACE_STMT, &StatementLog::record, this);
  }
  ~StatementLog() { sqlite3_trace_v2(connection_, 0, nullptr, nullptr); }
  StatementLog(const StatementLog&) = delete;
  StatementLog& operator=(const StatementLog&) = delete;

  // The statement texts as prepared, in the order they ran.
  const std::vector<std::string>& texts() const { return texts_; }
  // The same with the bound values written in.
  const std::vector<std::string>& expanded() const { return expanded_; }
  void clear() {
    texts_.clear();
    expanded_.clear();
  }

 private:
  static int record(unsigned, void* context, void* statement, void* text) {
    auto* log = static_cast<StatementLog*>(context);
    const std::string sql = static_cast<const char*>(text);
    if (sql.starts_with("--")) return 0;  // a trigger, not a statement of ours
    log->texts_.push_back(sql);
    char* expanded = sqlite3_expanded_sql(static_cast<sqlite3_stmt*>(statement));
    log->expanded_.push_back(expanded != nullptr ? expanded : "");
    sqlite3_free(expanded);
    return 0;
  }

  sqlite3* connection_;
  std::vector<std::string> texts_;
  std::vector<std::string> expanded_;
};

inline std::vector<int64_t> lexeme_ids(const LexemeMatches& matches) {
  std::vector<int64_t> ids;
  for (const LexemeMatch& match : matches) ids.push_back(match.lexeme_id);
  return ids;
}

inline std::vector<std::string> texts_of(const DefinitionResults& results) {
  std::vector<std::string> texts;
  for (const DefinitionResult& result : results) texts.push_back(result.text);
  return texts;
}

}  // namespace orzu::engine_testing
