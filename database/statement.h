// prepare_statement and StatementHandle: how every query of the system is
// compiled and owned.
//
// prepare_statement compiles one SQL text on a connection and returns a handle
// that owns the statement; the handle finalizes it when it goes out of scope,
// also during unwinding. When SQLite refuses the text it throws
// std::runtime_error with the message
//   "sqlite3_prepare_v2 failed: " + sqlite3_errmsg + " -- " + the SQL text.
// A handle is used by one thread at a time; the connection may be shared.
//
// Statement cache. A connection on which enable_statement_cache() was called
// keeps the statements it has compiled: prepare_statement then hands out an
// idle statement of the same text when there is one, and the handle gives the
// statement back, reset and with its bindings cleared, instead of finalizing
// it. The caller sees no difference: a handle from the cache behaves exactly
// like a freshly compiled one (no row read, every parameter NULL), the same
// texts fail with the same message, and a text used by several handles at
// once gets one statement per handle. The cache is meant for the read-only
// dictionary connection, whose schema never changes.
//   - Thread-safety: the cache is guarded by the connection's own mutex
//     (sqlite3_db_mutex, held by SQLite for every call on a connection in
//     serialized mode), so threads sharing the connection may prepare and
//     release statements at once; no other lock is taken.
//   - Size: the most recently used texts are kept (kStatementCacheTexts,
//     each with at most kStatementCacheCopies idle statements); texts made
//     for one query only (identifiers pasted into them) fall out as others
//     come in.
//   - Closing: the cached statements keep the connection busy, so
//     release_statement_cache() must run before sqlite3_close, once no handle
//     from the cache is still out.
// Connections without a cache (test fixtures, tools) behave as before: every
// handle finalizes its statement.
#pragma once

#include <sqlite3.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace orzu {

class StatementCache;

class StatementHandle {
 public:
  StatementHandle() = default;
  ~StatementHandle() { finalize(); }

  StatementHandle(StatementHandle&& other) noexcept
      : statement_(other.statement_), cache_(other.cache_), last_result_(other.last_result_) {
    other.statement_ = nullptr;
    other.cache_ = nullptr;
  }
  StatementHandle& operator=(StatementHandle&& other) noexcept {
    if (this != &other) {
      finalize();
      statement_ = other.statement_;
      cache_ = other.cache_;
      last_result_ = other.last_result_;
      other.statement_ = nullptr;
      other.cache_ = nullptr;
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

  // What one step gave: a row, the end of the rows, or a failure (a
  // corrupt page, an error raised by an SQL function, an interrupt).
  enum class Step { row, done, failed };
  // REQUIRES: the handle holds a statement.
  Step step();
  // The result code of the last step (SQLITE_ROW, SQLITE_DONE, or the error
  // of a failure), SQLITE_OK before the first: which failure it was.
  int last_result() const { return last_result_; }
  // True while a row comes back; any other result (the end or an error)
  // ends the rows.
  bool step_row() { return step() == Step::row; }

  // The columns of the current row. REQUIRES: the last step gave a row.
  int32_t column_int(int index) const;
  int64_t column_int64(int index) const;
  // A NULL column reads as the empty string; the text may hold any bytes.
  std::string column_text(int index) const;
  // The same text without a copy; valid until the next step, reset or
  // finalize.
  std::string_view column_view(int index) const;

  // Finalizes a held statement (or gives it back to its connection's cache);
  // the handle then holds nothing.
  void finalize();
  // The caller takes the statement over and must finalize it; it no longer
  // returns to a cache.
  sqlite3_stmt* release();

 private:
  friend StatementHandle prepare_statement(sqlite3* connection, std::string_view sql);
  StatementHandle(sqlite3_stmt* statement, StatementCache* cache)
      : statement_(statement), cache_(cache) {}

  sqlite3_stmt* statement_ = nullptr;
  StatementCache* cache_ = nullptr;  // where the statement returns, if anywhere
  int last_result_ = SQLITE_OK;
};

StatementHandle prepare_statement(sqlite3* connection, std::string_view sql);

inline constexpr std::size_t kStatementCacheTexts = 64;
inline constexpr std::size_t kStatementCacheCopies = 8;

// Gives the connection a statement cache (once; later calls do nothing).
void enable_statement_cache(sqlite3* connection);
// Finalizes the cached statements and removes the cache; a no-op on a
// connection without one. REQUIRES: no handle from the cache is still out.
void release_statement_cache(sqlite3* connection);

}  // namespace orzu
