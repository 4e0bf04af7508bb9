#include "database/database_state.h"

#include <memory>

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

}  // namespace

DatabaseState::DatabaseState(DatabasePathProvider path_provider)
    : path_provider_(std::move(path_provider)) {}

DatabaseState::~DatabaseState() {
  if (connection_ != nullptr) {
    release_statement_cache(connection_);  // its statements would keep the connection open
    sqlite3_close(connection_);
  }
}

bool DatabaseState::open_database() {
  std::call_once(open_flag_, [this] { open_once(); });
  return connection_ != nullptr;
}

void DatabaseState::open_once() {
  const std::u16string path = path_provider_();
  std::u16string message = utf8_to_utf16(kOpenErrorPrefix);
  message += path;
  const std::string path_utf8 = utf16_to_utf8(up_to_first_nul(path));
  open_attempted_.store(true);

  // A FIFO, a device or a directory would hold or fail the open, and a file
  // in WAL mode or with side files would make SQLite write beside it.
  if (!is_usable_dictionary_file(up_to_first_nul(path))) {
    open_error_ = std::move(message);
    return;
  }
  sqlite3* opened = nullptr;
  const int result =
      sqlite3_open_v2(path_utf8.c_str(), &opened, SQLITE_OPEN_READONLY, read_only_vfs_name());
  ConnectionOwner connection(opened);  // SQLite may hand back a handle even on failure
  if (result != SQLITE_OK) {
    open_error_ = std::move(message);
    return;
  }
  // A failed pragma (say, a file that is no database) is found out by the
  // first query instead.
  sqlite3_exec(connection.get(), "PRAGMA cache_size = 80000", nullptr, nullptr, nullptr);
  // Nothing ever writes the dictionary, so the shared lock that the first
  // read takes is kept rather than taken and dropped around every statement
  // (other readers, in this process or others, are not hindered).
  sqlite3_exec(connection.get(), "PRAGMA locking_mode = EXCLUSIVE", nullptr, nullptr, nullptr);
  register_sql_functions(connection.get());
  // Requests compile the same few statements again and again.
  enable_statement_cache(connection.get());
  connection_ = connection.release();
}

}  // namespace orzu
