#include "bench/statement_plan.h"

#include <stdexcept>

namespace orzu::bench {
namespace {

void bind_all(sqlite3_stmt* statement, const std::vector<Parameter>& parameters) {
  int index = 1;
  for (const Parameter& parameter : parameters) {
    if (const auto* number = std::get_if<int64_t>(&parameter)) {
      sqlite3_bind_int64(statement, index, *number);
    } else {
      const std::string& text = std::get<std::string>(parameter);
      sqlite3_bind_text(statement, index, text.data(), static_cast<int>(text.size()),
                        SQLITE_TRANSIENT);
    }
    ++index;
  }
}

}  // namespace

sqlite3_stmt* prepare_or_throw(sqlite3* connection, const std::string& sql) {
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(connection, sql.data(), static_cast<int>(sql.size()), &statement,
                         nullptr) != SQLITE_OK) {
    sqlite3_finalize(statement);
    throw std::runtime_error(std::string("cannot prepare: ") + sqlite3_errmsg(connection) + " -- " +
                             sql);
  }
  return statement;
}

BareRunner::BareRunner(sqlite3* connection) : connection_(connection) {}

BareRunner::~BareRunner() {
  for (auto& [sql, statement] : statements_) sqlite3_finalize(statement);
}

sqlite3_stmt* BareRunner::prepared(const std::string& sql) {
  auto found = statements_.find(sql);
  if (found != statements_.end()) return found->second;
  sqlite3_stmt* statement = prepare_or_throw(connection_, sql);
  statements_.emplace(sql, statement);
  return statement;
}

uint64_t BareRunner::step_all(sqlite3_stmt* statement, const PlanStep& step) {
  bind_all(statement, step.parameters);
  uint64_t rows = 0;
  while (sqlite3_step(statement) == SQLITE_ROW) {
    ++rows;
    // Read every column the request reads; the values go nowhere.
    for (std::size_t column = 0; column < step.columns.size(); ++column) {
      const int index = static_cast<int>(column);
      if (step.columns[column] == ColumnKind::integer) {
        sqlite3_column_int64(statement, index);
      } else if (step.columns[column] == ColumnKind::text) {
        sqlite3_column_text(statement, index);
        sqlite3_column_bytes(statement, index);
      }
    }
  }
  return rows;
}

uint64_t BareRunner::run(const StatementPlan& plan, RunMode mode) {
  uint64_t rows = 0;
  if (mode == RunMode::one_transaction)
    sqlite3_exec(connection_, "BEGIN", nullptr, nullptr, nullptr);
  for (const PlanStep& step : plan.steps) {
    if (mode == RunMode::prepare_per_call) {
      sqlite3_stmt* statement = prepare_or_throw(connection_, step.sql);
      rows += step_all(statement, step);
      sqlite3_finalize(statement);
    } else {
      sqlite3_stmt* statement = prepared(step.sql);
      rows += step_all(statement, step);
      sqlite3_reset(statement);
    }
  }
  if (mode == RunMode::one_transaction)
    sqlite3_exec(connection_, "COMMIT", nullptr, nullptr, nullptr);
  return rows;
}

}  // namespace orzu::bench
