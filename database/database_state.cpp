#include "database/database_state.h"

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <utility>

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

// The connection this thread gave back last, and whose it was: a thread
// that comes back to the same object takes that one again when it is idle,
// so that a connection's statements and pages stay in one core's caches
// instead of moving between threads with every request. Only a hint: it is
// used when it is found among the idle connections of the state asking.
struct LastConnection {
  const DatabaseState* state = nullptr;
  sqlite3* connection = nullptr;
};
thread_local LastConnection last_connection;

}  // namespace

int open_dictionary_connection(const std::string& path_utf8, sqlite3** connection) {
  *connection = nullptr;
  sqlite3* opened = nullptr;
  const int result = sqlite3_open_v2(path_utf8.c_str(), &opened, SQLITE_OPEN_READONLY, nullptr);
  ConnectionOwner owner(opened);  // SQLite may hand back a handle even on failure
  if (result != SQLITE_OK) return result;
  // A failed pragma (say, a file that is no database) is found out by the
  // first query instead.
  sqlite3_exec(owner.get(), "PRAGMA cache_size = 80000", nullptr, nullptr, nullptr);
  const std::string map_size = "PRAGMA mmap_size = " + std::to_string(kMemoryMapBytes);
  sqlite3_exec(owner.get(), map_size.c_str(), nullptr, nullptr, nullptr);
  sqlite3_busy_timeout(owner.get(), kBusyTimeoutMilliseconds);
  register_sql_functions(owner.get());
  // Requests compile the same few statements again and again.
  enable_statement_cache(owner.get());
  *connection = owner.release();
  return SQLITE_OK;
}

void close_dictionary_connection(sqlite3* connection) {
  release_statement_cache(connection);  // its statements would keep the connection open
  sqlite3_close(connection);
}

RequestConnection::RequestConnection(DatabaseState* state, sqlite3* connection)
    : state_(state), connection_(connection) {
  begin_read_transaction(connection_);
}

RequestConnection::~RequestConnection() {
  if (state_ != nullptr) state_->give_back(connection_);
}

DatabaseState::DatabaseState(DatabasePathProvider path_provider)
    : path_provider_(std::move(path_provider)) {}

DatabaseState::~DatabaseState() {
  assert(idle_.size() == owned_.size() && opening_ == 0);
  for (sqlite3* connection : owned_) close_dictionary_connection(connection);
}

bool DatabaseState::open_database() {
  std::call_once(open_flag_, [this] { open_once(); });
  return open_error_.empty();
}

void DatabaseState::open_once() {
  const std::u16string path = path_provider_();
  std::u16string message = utf8_to_utf16(kOpenErrorPrefix);
  message += path;
  std::string path_utf8 = utf16_to_utf8(up_to_first_nul(path));
  // Reserved now so that the pool never allocates while a request waits.
  owned_.reserve(kMaxConnections);
  idle_.reserve(kMaxConnections);
  open_attempted_.store(true);

  sqlite3* connection = nullptr;
  if (open_dictionary_connection(path_utf8, &connection) != SQLITE_OK) {
    open_error_ = std::move(message);
    return;
  }
  path_utf8_ = std::move(path_utf8);
  const std::lock_guard lock(pool_mutex_);
  owned_.push_back(connection);
  idle_.push_back(connection);
}

RequestConnection DatabaseState::connection_for_request() {
  assert(open_attempted() && open_error_.empty());
  std::unique_lock lock(pool_mutex_);
  const auto may_go_on = [this] {
    return !idle_.empty() || owned_.size() + opening_ < kMaxConnections;
  };
  if (!may_go_on()) {
    ++waiting_;
    connection_returned_.wait(lock, may_go_on);
    --waiting_;
  }
  if (!idle_.empty()) {
    auto chosen = idle_.end() - 1;
    if (last_connection.state == this) {
      const auto mine = std::find(idle_.begin(), idle_.end(), last_connection.connection);
      if (mine != idle_.end()) chosen = mine;
    }
    sqlite3* connection = *chosen;
    idle_.erase(chosen);
    lock.unlock();
    return RequestConnection(this, connection);
  }
  ++opening_;
  lock.unlock();
  sqlite3* connection = nullptr;
  int result = SQLITE_NOMEM;
  try {
    result = open_dictionary_connection(path_utf8_, &connection);
  } catch (...) {  // memory: the place is given up as if the open had failed
  }
  lock.lock();
  --opening_;
  if (result != SQLITE_OK) {
    const bool someone_waits = waiting_ > 0;
    lock.unlock();
    if (someone_waits) connection_returned_.notify_one();  // the place is free again
    throw std::runtime_error("a further connection to the dictionary did not open: " +
                             std::string(sqlite3_errstr(result)));
  }
  owned_.push_back(connection);
  lock.unlock();
  return RequestConnection(this, connection);
}

void DatabaseState::give_back(sqlite3* connection) {
  const bool reusable = end_read_transaction(connection);
  if (!reusable) {
    // Closed rather than kept; its place may be opened anew.
    bool someone_waits = false;
    {
      const std::lock_guard lock(pool_mutex_);
      std::erase(owned_, connection);
      someone_waits = waiting_ > 0;
    }
    close_dictionary_connection(connection);
    if (someone_waits) connection_returned_.notify_one();
    return;
  }
  last_connection = {this, connection};
  bool someone_waits = false;
  {
    const std::lock_guard lock(pool_mutex_);
    idle_.push_back(connection);
    someone_waits = waiting_ > 0;
  }
  if (someone_waits) connection_returned_.notify_one();
}

std::size_t DatabaseState::connection_count() const {
  const std::lock_guard lock(pool_mutex_);
  return owned_.size();
}

}  // namespace orzu
