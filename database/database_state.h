// DatabaseState: the dictionary connection of one component object.
//
// Created untried with the object; the first request that needs the database
// calls open_database(), which finds the file, checks that it is a usable
// dictionary file (database/dictionary_file.h: a regular file, not in WAL
// mode, without side files; decided without blocking), opens it read-only
// (SQLITE_OPEN_READONLY, through the VFS of database/read_only_vfs.h: the
// file is never created or written, and nothing appears beside it), sets
// the page cache ("PRAGMA cache_size = 80000"), keeps the shared lock of its
// first read for its whole life ("PRAGMA locking_mode = EXCLUSIVE": other
// readers are not hindered, a writer would wait until the object is gone),
// gives the connection a statement cache (database/statement.h) and registers
// the SQL functions `regex` and `similar`. The outcome is final for the object's
// life: open (a usable connection) or failed (a stored Romanian message
// naming the path, "Nu s-a putut deschide baza de date: " + path). No second
// attempt is ever made on the same object; a new object tries again.
//
// Where the file lies is the platform's business: the state is given a
// function that computes the path (see database/database_path.h).
//
// Thread safety: open_database() may be called from any number of threads at
// once. Exactly one of them opens; the others wait for it and then see the
// same outcome (std::call_once orders the open before every return). The
// connection runs in SQLite's serialized mode, so it may be shared by the
// requests of several threads. connection() and open_error() are final once
// open_database() has returned in the calling thread. If computing the path
// throws (an allocation failure), the exception leaves open_database() and
// the state stays untried.
//
// The connection is closed when the state is destroyed.
#pragma once

#include <sqlite3.h>

#include <atomic>
#include <cassert>
#include <functional>
#include <mutex>
#include <string>

namespace orzu {

using DatabasePathProvider = std::function<std::u16string()>;

// The open-error message: this prefix (UTF-8), then the path tried.
inline constexpr char kOpenErrorPrefix[] = "Nu s-a putut deschide baza de date: ";

class DatabaseState {
 public:
  explicit DatabaseState(DatabasePathProvider path_provider);
  ~DatabaseState();

  DatabaseState(const DatabaseState&) = delete;
  DatabaseState& operator=(const DatabaseState&) = delete;

  // True when the connection is usable. Tries the open once per object.
  bool open_database();

  // Whether an open has been tried; safe to ask at any moment.
  bool open_attempted() const { return open_attempted_.load(); }
  // REQUIRES: open_database() has returned.
  sqlite3* connection() const {
    assert(open_attempted());
    return connection_;
  }
  // The stored message; empty when the open succeeded.
  // REQUIRES: open_database() has returned.
  const std::u16string& open_error() const {
    assert(open_attempted());
    return open_error_;
  }

 private:
  void open_once();

  DatabasePathProvider path_provider_;
  std::once_flag open_flag_;
  std::atomic<bool> open_attempted_{false};
  // Written once inside open_once(), read only after it (guarded by
  // open_flag_).
  sqlite3* connection_ = nullptr;
  std::u16string open_error_;
};

}  // namespace orzu
