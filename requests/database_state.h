// DatabaseState: the dictionary connection of one component object.
//
// Created untried with the object; the first request that needs the database
// calls open_database(), which finds the file, opens it read-only, sets the
// page cache and registers the SQL functions `regex` and `similar`. The
// outcome is final for the object's life: open (a usable connection) or
// failed (a stored Romanian message naming the path). Two threads making the
// first request at once are safe: exactly one opens, the other waits for the
// outcome. The connection is closed when the state is destroyed.
//
// Where the file lies is the platform's business: the state is given a
// function that computes the path (see requests/database_path.h).
#pragma once

#include <sqlite3.h>

#include <functional>
#include <mutex>
#include <string>

namespace orzu {

using DatabasePathProvider = std::function<std::u16string()>;

class DatabaseState {
 public:
  explicit DatabaseState(DatabasePathProvider path_provider);
  ~DatabaseState();

  DatabaseState(const DatabaseState&) = delete;
  DatabaseState& operator=(const DatabaseState&) = delete;

  // True when the connection is usable. Tries the open once per object.
  bool open_database();

  bool open_attempted() const;
  sqlite3* connection() const { return connection_; }
  // "Nu s-a putut deschide baza de date: " + path after a failed open.
  const std::u16string& open_error() const { return open_error_; }

 private:
  void open_once();

  DatabasePathProvider path_provider_;
  std::once_flag open_flag_;
  bool open_attempted_ = false;
  sqlite3* connection_ = nullptr;
  std::u16string open_error_;
};

}  // namespace orzu
