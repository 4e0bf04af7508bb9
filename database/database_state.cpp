#include "database/database_state.h"

#include <memory>
#include <stdexcept>
#include <utility>

#include "database/dictionary_file.h"
#include "database/read_only_vfs.h"
#include "database/statement.h"
#include "text/sql_functions.h"
#include "text/utf16.h"

namespace orzu {
namespace {

struct ConnectionCloser {
  void operator()(sqlite3* connection) const { sqlite3_close(connection); }
};
using ConnectionOwner = std::unique_ptr<sqlite3, ConnectionCloser>;

// Runs one statement of the read transaction through the statement cache
// (the same two texts on every request). False when it did not run.
bool run_transaction_statement(sqlite3* connection, const char* sql) {
  try {
    StatementHandle statement = prepare_statement(connection, sql);
    return statement.step() == StatementHandle::Step::done;
  } catch (...) {  // refused, or out of memory: never past a destructor
    return false;
  }
}

// A deferred transaction: the shared lock is taken by the request's first
// read. Should it fail to begin (memory), the request still runs, each
// statement then locking for itself.
void begin_read_transaction(sqlite3* connection) { run_transaction_statement(connection, "BEGIN"); }

// True when the connection is back out of any transaction.
bool end_read_transaction(sqlite3* connection) {
  if (sqlite3_get_autocommit(connection) != 0) return true;
  if (!run_transaction_statement(connection, "COMMIT")) {
    run_transaction_statement(connection, "ROLLBACK");
  }
  return sqlite3_get_autocommit(connection) != 0;
}

// The place this thread gave back last, and whose it was: a thread that
// comes back to the same object tries that one first. Only a hint: the place
// is taken only if it is free.
struct LastSlot {
  const DatabaseState* state = nullptr;
  std::size_t slot = 0;
};
thread_local LastSlot last_slot;

}  // namespace

int open_dictionary_connection(const OpenedDictionaryFile& file, sqlite3** connection) {
  *connection = nullptr;
  sqlite3* opened = nullptr;
  const int result = sqlite3_open_v2(file.connection_name().c_str(), &opened, SQLITE_OPEN_READONLY,
                                     read_only_vfs_name());
  ConnectionOwner owner(opened);  // SQLite may hand back a handle even on failure
  if (result != SQLITE_OK) return result;
  // A failed pragma (say, a file that is no database) is found out by the
  // first query instead.
  const std::string cache_size =
      "PRAGMA cache_size = -" + std::to_string(kConnectionCacheKibibytes);
  sqlite3_exec(owner.get(), cache_size.c_str(), nullptr, nullptr, nullptr);
  sqlite3_busy_timeout(owner.get(), kBusyTimeoutMilliseconds);
  register_sql_functions(owner.get());
  // Requests compile the same few statements again and again.
  enable_statement_cache(owner.get());
  *connection = owner.release();
  return SQLITE_OK;
}

int open_dictionary_connection(const std::string& path_utf8, sqlite3** connection) {
  *connection = nullptr;
  const DictionaryFileOpening opening = open_dictionary_file(utf8_to_utf16(path_utf8));
  if (opening.check != DictionaryFileCheck::usable) return SQLITE_CANTOPEN;
  // The connection's file keeps the opened file alive (read_only_vfs.h).
  return open_dictionary_connection(*opening.file, connection);
}

void close_dictionary_connection(sqlite3* connection) {
  release_statement_cache(connection);  // its statements would keep the connection open
  sqlite3_close(connection);
}

RequestConnection::RequestConnection(DatabaseState* state, std::size_t slot, sqlite3* connection)
    : state_(state), slot_(slot), connection_(connection) {
  begin_read_transaction(connection_);
}

RequestConnection::~RequestConnection() {
  if (state_ != nullptr) state_->give_back(slot_, connection_);
}

DatabaseState::DatabaseState(DatabasePathProvider path_provider)
    : path_provider_(std::move(path_provider)) {}

DatabaseState::~DatabaseState() {
  for (Slot& slot : slots_) {
    assert(!slot.in_use.load());
    if (sqlite3* connection = slot.connection.load()) close_dictionary_connection(connection);
  }
}

bool DatabaseState::open_database() {
  Outcome outcome = outcome_.load(std::memory_order_acquire);
  if (outcome == Outcome::open) return true;
  if (outcome == Outcome::failed) return false;
  const std::lock_guard lock(open_mutex_);
  outcome = outcome_.load(std::memory_order_acquire);
  if (outcome == Outcome::untried || outcome == Outcome::failed_for_now) {
    outcome = try_open();
    outcome_.store(outcome, std::memory_order_release);
  }
  return outcome == Outcome::open;
}

const std::u16string& DatabaseState::open_error() const {
  static const std::u16string kNoError;
  assert(open_attempted());
  return outcome_.load(std::memory_order_acquire) == Outcome::open ? kNoError : open_error_;
}

DatabaseState::Outcome DatabaseState::try_open() {
  if (outcome_.load(std::memory_order_relaxed) == Outcome::untried) {
    path_ = path_provider_();
    open_error_ = utf8_to_utf16(kOpenErrorPrefix) + path_;
  }
  // A FIFO, a device or a directory would hold or fail the open, and a file
  // in WAL mode or with side files would make SQLite write beside it.
  DictionaryFileOpening opening = open_dictionary_file(up_to_first_nul(path_));
  if (opening.check == DictionaryFileCheck::side_files) return Outcome::failed_for_now;
  if (opening.check != DictionaryFileCheck::usable) return Outcome::failed;
  sqlite3* connection = nullptr;
  if (open_dictionary_connection(*opening.file, &connection) != SQLITE_OK) return Outcome::failed;
  file_ = std::move(opening.file);
  slots_[0].connection.store(connection);
  return Outcome::open;
}

std::size_t DatabaseState::take_free_slot(std::memory_order order) {
  const auto take = [this, order](std::size_t k) {
    return !slots_[k].in_use.load(order) && !slots_[k].in_use.exchange(true, order);
  };
  const auto take_open = [this, &take](std::size_t k) {
    return slots_[k].connection.load(std::memory_order_relaxed) != nullptr && take(k);
  };
  // (A hint left by another state at the same address names an open place
  // of this one or none: it never makes a needless connection.)
  if (last_slot.state == this && take_open(last_slot.slot)) return last_slot.slot;
  // Open connections first; a place without one only when none is free.
  for (std::size_t k = 0; k < kMaxConnections; ++k) {
    if (take_open(k)) return k;
  }
  for (std::size_t k = 0; k < kMaxConnections; ++k) {
    if (take(k)) return k;
  }
  return kMaxConnections;
}

RequestConnection DatabaseState::connection_for_request() {
  assert(outcome_.load() == Outcome::open);
  std::size_t slot = take_free_slot(std::memory_order_acquire);
  if (slot == kMaxConnections) {
    // Every place is in use. The count of waiters and the places' flags are
    // read and written in one total order (seq_cst), so either this search
    // sees a place given back or its giver sees this waiter and wakes it.
    std::unique_lock lock(wait_mutex_);
    waiting_.fetch_add(1);
    while ((slot = take_free_slot(std::memory_order_seq_cst)) == kMaxConnections) {
      slot_released_.wait(lock);
    }
    waiting_.fetch_sub(1);
  }
  return connection_in_slot(slot);
}

RequestConnection DatabaseState::connection_in_slot(std::size_t slot) {
  sqlite3* connection = slots_[slot].connection.load(std::memory_order_relaxed);
  if (connection == nullptr) {
    int result = SQLITE_NOMEM;
    try {
      result = open_dictionary_connection(*file_, &connection);
    } catch (...) {  // memory: as if the open had failed
    }
    if (result != SQLITE_OK) {
      give_back(slot, nullptr);  // the place is free again, still to be opened
      throw std::runtime_error("a further connection to the dictionary did not open: " +
                               std::string(sqlite3_errstr(result)));
    }
    slots_[slot].connection.store(connection, std::memory_order_relaxed);
  }
  return RequestConnection(this, slot, connection);
}

void DatabaseState::give_back(std::size_t slot, sqlite3* connection) {
  if (connection != nullptr && !end_read_transaction(connection)) {
    // Closed rather than kept; the place is opened anew by its next taker.
    slots_[slot].connection.store(nullptr, std::memory_order_relaxed);
    close_dictionary_connection(connection);
  }
  last_slot = {this, slot};
  slots_[slot].in_use.store(false, std::memory_order_seq_cst);
  if (waiting_.load(std::memory_order_seq_cst) > 0) {
    { const std::lock_guard lock(wait_mutex_); }
    slot_released_.notify_one();
  }
}

std::size_t DatabaseState::connection_count() const {
  std::size_t count = 0;
  for (const Slot& slot : slots_) count += slot.connection.load() != nullptr ? 1 : 0;
  return count;
}

}  // namespace orzu
