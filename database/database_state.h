// DatabaseState: the dictionary connections of one component object.
//
// Created untried with the object; the first request that needs the database
// calls open_database(), which finds the file, checks that it is a usable
// dictionary file (database/dictionary_file.h: a regular file, not in WAL
// mode, without side files; decided without blocking) and opens the first
// connection (open_dictionary_connection below). That outcome is final for the object's
// life: open (a usable connection) or failed (a stored Romanian message
// naming the path, "Nu s-a putut deschide baza de date: " + path). No second
// attempt is ever made on the same object; a new object tries again.
//
// Every connection is opened the same way, by one function: read-only
// (SQLITE_OPEN_READONLY, through the VFS of database/read_only_vfs.h: the
// file is never created or written, and nothing appears beside it), the page
// cache ("PRAGMA cache_size = 80000"), the file read through memory mapping
// (kMemoryMapBytes: its pages are shared through the operating system with
// every other connection and process reading it, instead of copied into each
// connection's cache), a busy timeout (kBusyTimeoutMilliseconds), a
// statement cache (database/statement.h) and the SQL functions `regex` and
// `similar`.
//
// Requests. Each request takes one connection for itself with
// connection_for_request() and holds it, inside one read transaction, until
// the RequestConnection goes out of scope. Requests that arrive at the same
// time get connections of their own: an idle one when there is one, else a
// new one opened on demand with the path of the first open, up to
// kMaxConnections; past that a request waits for one to come back. A
// thread takes back the connection it used last when that one is free, so
// that a connection's statements and pages stay in one core's caches; taking
// and giving back a free connection take no lock. A later
// connection that cannot be opened (the file has gone since the first open)
// is an internal error (std::runtime_error), not a new message: the stored
// outcome never changes. The connections are closed when the state is
// destroyed.
//
// Writers. No lock is kept between requests: the shared lock of the read
// transaction is taken by the request's first read and released when the
// request ends, so another process can update the file while the object is
// idle, and waits (its own busy handler) only while a request runs.
//
// Where the file lies is the platform's business: the state is given a
// function that computes the path (see database/database_path.h).
//
// Thread safety: every member may be called from any number of threads at
// once. Exactly one open_database() opens; the others wait for it and then
// see the same outcome (std::call_once orders the open before every return).
// open_error() is final once open_database() has returned in the calling
// thread. If computing the path throws (an allocation failure), the exception
// leaves open_database() and the state stays untried. A RequestConnection
// belongs to one request on one thread; the state must outlive it.
#pragma once

#include <sqlite3.h>

#include <array>
#include <atomic>
#include <cassert>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

namespace orzu {

using DatabasePathProvider = std::function<std::u16string()>;

// The open-error message: this prefix (UTF-8), then the path tried.
inline constexpr char kOpenErrorPrefix[] = "Nu s-a putut deschide baza de date: ";

// How much of the file each connection maps. A 64-bit process maps the
// whole file (a dictionary is about a gigabyte; SQLite is built to allow up
// to a terabyte). A 32-bit process has 2 GiB of address space (4 GiB at
// most), shared with its host, and every connection maps a view of its own:
// there each connection maps the first 64 MiB, so that an object's
// connections together take at most 256 MiB, and reads the rest of the
// file into its page cache as SQLite does without mapping. A mapping the
// system refuses only makes SQLite read instead.
inline constexpr int64_t kMemoryMapBytes =
    sizeof(void*) >= 8 ? int64_t{1} << 40 : int64_t{64} << 20;

// Connections one object keeps at most: requests beyond that many at once
// wait for a free one. Fewer on 32-bit processes, for the address space.
inline constexpr std::size_t kMaxConnections = sizeof(void*) >= 8 ? 16 : 4;

// A request that begins while another process commits a change waits this
// long for it before its reads fail.
inline constexpr int kBusyTimeoutMilliseconds = 5000;

class DatabaseState;

// One request's connection, inside a read transaction for as long as it is
// held; given back to its state (transaction ended) when it goes out of
// scope. Statements prepared on it must be gone by then.
class RequestConnection {
 public:
  RequestConnection(RequestConnection&& other) noexcept
      : state_(other.state_), slot_(other.slot_), connection_(other.connection_) {
    other.state_ = nullptr;
    other.connection_ = nullptr;
  }
  RequestConnection& operator=(RequestConnection&&) = delete;
  RequestConnection(const RequestConnection&) = delete;
  RequestConnection& operator=(const RequestConnection&) = delete;
  ~RequestConnection();

  sqlite3* get() const { return connection_; }

 private:
  friend class DatabaseState;
  RequestConnection(DatabaseState* state, std::size_t slot, sqlite3* connection);

  DatabaseState* state_;
  std::size_t slot_;
  sqlite3* connection_;
};

class DatabaseState {
 public:
  explicit DatabaseState(DatabasePathProvider path_provider);
  // REQUIRES: no RequestConnection of this state is still held.
  ~DatabaseState();

  DatabaseState(const DatabaseState&) = delete;
  DatabaseState& operator=(const DatabaseState&) = delete;

  // True when the dictionary is usable. Tries the open once per object.
  bool open_database();

  // Whether an open has been tried; safe to ask at any moment.
  bool open_attempted() const { return open_attempted_.load(); }
  // The stored message; empty when the open succeeded.
  // REQUIRES: open_database() has returned.
  const std::u16string& open_error() const {
    assert(open_attempted());
    return open_error_;
  }

  // A connection of this object's own for one request, in a read
  // transaction. Throws std::runtime_error when a further connection is
  // needed and cannot be opened. REQUIRES: open_database() returned true.
  RequestConnection connection_for_request();

  // Connections opened so far (idle or in use), for tests and diagnostics.
  std::size_t connection_count() const;

 private:
  friend class RequestConnection;

  // One place of the pool. The request that holds it (in_use, taken by an
  // exchange that orders it after the last holder's release) alone uses the
  // connection; others only glance at whether there is one, to prefer
  // places whose connection is open. A place without a connection is opened
  // by the request that takes it. Each on a cache line of its own, so that
  // requests on different threads do not contend for one.
  struct alignas(64) Slot {
    std::atomic<bool> in_use{false};
    std::atomic<sqlite3*> connection{nullptr};
  };

  void open_once();
  // The index of a place taken for the caller, or kMaxConnections when all
  // are in use. `order` is that of the loads that look for a free one.
  std::size_t take_free_slot(std::memory_order order);
  RequestConnection connection_in_slot(std::size_t slot);
  // Puts a connection back when its request ends; when its transaction
  // could not be ended it is closed, and its place opened anew next time.
  void give_back(std::size_t slot, sqlite3* connection);

  DatabasePathProvider path_provider_;
  std::once_flag open_flag_;
  std::atomic<bool> open_attempted_{false};
  // Written once inside open_once(), read only after it (ordered by
  // open_flag_).
  std::u16string open_error_;
  std::string path_utf8_;

  std::array<Slot, kMaxConnections> slots_;
  // Requests that found every place in use wait here; waiting_ counts them
  // (changed under wait_mutex_, read by every give_back without it).
  std::mutex wait_mutex_;
  std::condition_variable slot_released_;
  std::atomic<std::size_t> waiting_{0};
};

// Opens one dictionary connection as every connection of a component object
// is opened (see above). Returns the SQLite result of the open; on success
// `connection` holds the tuned connection, on failure it is null (whatever
// SQLite handed back is closed).
int open_dictionary_connection(const std::string& path_utf8, sqlite3** connection);

// Closes a connection made by open_dictionary_connection, its statement
// cache first. REQUIRES: no statement of it is still out.
void close_dictionary_connection(sqlite3* connection);

}  // namespace orzu
