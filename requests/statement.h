// prepare_statement and StatementHandle: how every query of the system is
// compiled and owned.
//
// prepare_statement compiles one SQL text on a connection and returns a handle
// that owns the statement; the handle finalizes it when it goes out of scope,
// also during unwinding. When SQLite refuses the text it throws
// std::runtime_error with the message
//   "sqlite3_prepare_v2 failed: " + sqlite3_errmsg + " -- " + the SQL text.
// A handle is used by one thread at a time; the connection may be shared.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace orzu {

class StatementHandle {
 public:
  StatementHandle() = default;
  explicit StatementHandle(sqlite3_stmt* statement) : statement_(statement) {}
  ~StatementHandle() { finalize(); }

  StatementHandle(StatementHandle&& other) noexcept : statement_(other.release()) {}
  StatementHandle& operator=(StatementHandle&& other) noexcept {
    if (this != &other) {
      finalize();
      statement_ = other.release();
    }
    return *this;
  }
  StatementHandle(const StatementHandle&) = delete;
  StatementHandle& operator=(const StatementHandle&) = delete;

  sqlite3_stmt* get() const { return statement_; }
  explicit operator bool() const { return statement_ != nullptr; }

  // Binding, numbered from 1. Texts are copied by SQLite.
  void bind_text(int index, std::string_view text);
  void bind_int(int index, int32_t value);
  void bind_int64(int index, int64_t value);

  // True while a row comes back; any other result (the end or an error)
  // ends the rows.
  bool step_row();

  int32_t column_int(int index) const;
  int64_t column_int64(int index) const;
  // A NULL column reads as the empty string; the text may hold any bytes.
  std::string column_text(int index) const;

  // Finalizes a held statement; the handle then holds nothing.
  void finalize();
  sqlite3_stmt* release() {
    sqlite3_stmt* statement = statement_;
    statement_ = nullptr;
    return statement;
  }

 private:
  sqlite3_stmt* statement_ = nullptr;
};

StatementHandle prepare_statement(sqlite3* connection, std::string_view sql);

}  // namespace orzu
