#include "database/statement.h"

#include <atomic>
#include <cassert>
#include <list>
#include <stdexcept>
#include <unordered_map>
#include <vector>

namespace orzu {

// The idle statements of one connection, by text, most recently used first.
// Every member is used with the connection's mutex held.
class StatementCache {
 public:
  explicit StatementCache(sqlite3* connection) : connection_(connection) {}
  ~StatementCache() {
    assert(handles_out_ == 0);
    for (Entry& entry : entries_) {
      for (sqlite3_stmt* statement : entry.idle) sqlite3_finalize(statement);
    }
  }
  StatementCache(const StatementCache&) = delete;
  StatementCache& operator=(const StatementCache&) = delete;

  // A handle that will give its statement back was made, or let go of it.
  void handle_made() { handles_out_.fetch_add(1); }
  void handle_gone() { handles_out_.fetch_sub(1); }

  // An idle statement of this text, or nullptr.
  sqlite3_stmt* take(std::string_view sql) {
    const MutexLock lock(connection_);
    const auto found = by_text_.find(sql);
    if (found == by_text_.end() || found->second->idle.empty()) return nullptr;
    sqlite3_stmt* statement = found->second->idle.back();
    found->second->idle.pop_back();
    return statement;
  }

  // Takes a statement back for later use, or finalizes it when its text
  // already has enough idle copies.
  void give_back(sqlite3_stmt* statement) {
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    const MutexLock lock(connection_);
    const std::string_view sql = sqlite3_sql(statement);
    auto found = by_text_.find(sql);
    if (found == by_text_.end()) {
      entries_.push_front(Entry{std::string(sql), {}});
      found = by_text_.emplace(entries_.front().sql, entries_.begin()).first;
      evict_beyond_capacity();
    } else if (found->second != entries_.begin()) {
      entries_.splice(entries_.begin(), entries_, found->second);
    }
    std::vector<sqlite3_stmt*>& idle = entries_.front().idle;
    if (idle.size() < kStatementCacheCopies) {
      idle.push_back(statement);
    } else {
      sqlite3_finalize(statement);
    }
  }

 private:
  struct Entry {
    std::string sql;
    std::vector<sqlite3_stmt*> idle;
  };

  // The connection's own mutex; it is recursive, so SQLite calls made while
  // it is held (finalize) take it again without harm.
  class MutexLock {
   public:
    explicit MutexLock(sqlite3* connection) : mutex_(sqlite3_db_mutex(connection)) {
      sqlite3_mutex_enter(mutex_);
    }
    ~MutexLock() { sqlite3_mutex_leave(mutex_); }
    MutexLock(const MutexLock&) = delete;
    MutexLock& operator=(const MutexLock&) = delete;

   private:
    sqlite3_mutex* mutex_;
  };

  void evict_beyond_capacity() {
    while (entries_.size() > kStatementCacheTexts) {
      Entry& oldest = entries_.back();
      for (sqlite3_stmt* statement : oldest.idle) sqlite3_finalize(statement);
      by_text_.erase(oldest.sql);
      entries_.pop_back();
    }
  }

  sqlite3* connection_;
  // The handles out that will give a statement back (checked on release).
  std::atomic<int> handles_out_{0};
  std::list<Entry> entries_;
  // Keys view the texts held by entries_.
  std::unordered_map<std::string_view, std::list<Entry>::iterator> by_text_;
};

namespace {

constexpr char kCacheName[] = "orzu.statement_cache";

void destroy_cache(void* cache) { delete static_cast<StatementCache*>(cache); }

StatementCache* cache_of(sqlite3* connection) {
  return static_cast<StatementCache*>(sqlite3_get_clientdata(connection, kCacheName));
}

}  // namespace

void enable_statement_cache(sqlite3* connection) {
  if (connection == nullptr || cache_of(connection) != nullptr) return;
  // On failure (memory) SQLite destroys the cache itself and the connection
  // simply has none.
  sqlite3_set_clientdata(connection, kCacheName, new StatementCache(connection), destroy_cache);
}

void release_statement_cache(sqlite3* connection) {
  if (connection == nullptr) return;
  // Replacing the data runs the destructor of the old one.
  sqlite3_set_clientdata(connection, kCacheName, nullptr, nullptr);
}

StatementHandle prepare_statement(sqlite3* connection, std::string_view sql) {
  StatementCache* cache = cache_of(connection);
  if (cache != nullptr) {
    if (sqlite3_stmt* idle = cache->take(sql)) {
      cache->handle_made();
      return StatementHandle(idle, cache);
    }
  }
  sqlite3_stmt* statement = nullptr;
  const int result =
      sqlite3_prepare_v2(connection, sql.data(), static_cast<int>(sql.size()), &statement, nullptr);
  if (result != SQLITE_OK) {
    sqlite3_finalize(statement);
    std::string message = "sqlite3_prepare_v2 failed: ";
    message += sqlite3_errmsg(connection);
    message += " -- ";
    message += sql;
    throw std::runtime_error(message);
  }
  if (cache != nullptr) cache->handle_made();
  return StatementHandle(statement, cache);
}

void StatementHandle::finalize() {
  if (statement_ == nullptr) return;
  if (cache_ != nullptr) {
    cache_->handle_gone();
    // Runs in destructors, also during unwinding: a cache that cannot take
    // the statement back (no memory) must not let an exception escape.
    try {
      cache_->give_back(statement_);
    } catch (...) {
      sqlite3_finalize(statement_);
    }
  } else {
    sqlite3_finalize(statement_);
  }
  statement_ = nullptr;
  cache_ = nullptr;
  last_result_ = SQLITE_OK;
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

sqlite3_stmt* StatementHandle::release() {
  if (cache_ != nullptr) cache_->handle_gone();
  sqlite3_stmt* statement = statement_;
  statement_ = nullptr;
  cache_ = nullptr;
  return statement;
}

StatementHandle::Step StatementHandle::step() {
  assert(statement_ != nullptr);
  last_result_ = sqlite3_step(statement_);
  switch (last_result_) {
    case SQLITE_ROW:
      return Step::row;
    case SQLITE_DONE:
      return Step::done;
    default:
      return Step::failed;
  }
}

int32_t StatementHandle::column_int(int index) const {
  assert(sqlite3_data_count(statement_) > 0);
  return sqlite3_column_int(statement_, index);
}

int64_t StatementHandle::column_int64(int index) const {
  assert(sqlite3_data_count(statement_) > 0);
  return sqlite3_column_int64(statement_, index);
}

std::string StatementHandle::column_text(int index) const {
  return std::string(column_view(index));
}

std::string_view StatementHandle::column_view(int index) const {
  assert(sqlite3_data_count(statement_) > 0);
  const auto* text = sqlite3_column_text(statement_, index);
  if (text == nullptr) return {};
  const int bytes = sqlite3_column_bytes(statement_, index);
  return std::string_view(reinterpret_cast<const char*>(text), static_cast<std::size_t>(bytes));
}

}  // namespace orzu
