#include "requests/statement.h"

#include <stdexcept>

namespace orzu {

StatementHandle prepare_statement(sqlite3* connection, std::string_view sql) {
  sqlite3_stmt* statement = nullptr;
  const int result = sqlite3_prepare_v2(connection, sql.data(), static_cast<int>(sql.size()),
                                        &statement, nullptr);
  if (result != SQLITE_OK) {
    sqlite3_finalize(statement);
    std::string message = "sqlite3_prepare_v2 failed: ";
    message += sqlite3_errmsg(connection);
    message += " -- ";
    message += sql;
    throw std::runtime_error(message);
  }
  return StatementHandle(statement);
}

void StatementHandle::finalize() {
  if (statement_ != nullptr) {
    sqlite3_finalize(statement_);
    statement_ = nullptr;
  }
}

void StatementHandle::bind_text(int index, std::string_view text) {
  sqlite3_bind_text(statement_, index, text.data(), static_cast<int>(text.size()),
                    SQLITE_TRANSIENT);
}

void StatementHandle::bind_int(int index, int32_t value) {
  sqlite3_bind_int(statement_, index, value);
}

void StatementHandle::bind_int64(int index, int64_t value) {
  sqlite3_bind_int64(statement_, index, value);
}

bool StatementHandle::step_row() { return sqlite3_step(statement_) == SQLITE_ROW; }

int32_t StatementHandle::column_int(int index) const {
  return sqlite3_column_int(statement_, index);
}

int64_t StatementHandle::column_int64(int index) const {
  return sqlite3_column_int64(statement_, index);
}

std::string StatementHandle::column_text(int index) const {
  const auto* text = sqlite3_column_text(statement_, index);
  if (text == nullptr) return {};
  const int bytes = sqlite3_column_bytes(statement_, index);
  return std::string(reinterpret_cast<const char*>(text), static_cast<std::size_t>(bytes));
}

}  // namespace orzu
