// DatabaseState: the dictionary connections of one component object.
//
// Created untried with the object; the first request that needs the database
// calls open_database(), which finds the file, checks that it is a usable
// dictionary file and holds it open (database/dictionary_file.h: a regular
// file, not in WAL mode, without side files; decided without blocking), and
// opens the first connection (open_dictionary_connection below). The outcome
// is open (a usable connection) or failed (a stored Romanian message naming
// the path, "Nu s-a putut deschide baza de date: " + path). A failure is
// final for the object's life, except one: side files beside a file that is
// otherwise usable (a writer's journal, there while its transaction lasts).
// Then the next request that calls open_database() checks the same path
// again, and so on until the file is usable or fails for good. The path is
// computed once; the message never changes once stored.
//
// One file per object. The object reads the file that its first open found,
// for its whole life: every later connection is opened on that file
// (OpenedDictionaryFile::connection_name), not on the path, so a file
// replaced by a rename, or removed, is still read by the objects that had it
// open, and only an object made afterwards reads the new one.
//
// Every connection is opened the same way, by one function: read-only
// (SQLITE_OPEN_READONLY, through the VFS of database/read_only_vfs.h: the
// file is never created or written, nothing appears beside it, and it is
// read with ordinary reads, never through a memory map), a small page cache
// of its own (kConnectionCacheKibibytes) in front of the page cache that all
// connections of the process share for that file
// (database/shared_page_cache.h), a busy timeout (kBusyTimeoutMilliseconds),
// a statement cache (database/statement.h) and the SQL functions `regex` and
// `similar`.
//
// Requests. Each request takes one connection for itself with
// connection_for_request() and holds it, inside one read transaction, until
// the RequestConnection goes out of scope. Requests that arrive at the same
// time get connections of their own: an idle one when there is one, else a
// new one opened on demand on the object's file, up to kMaxConnections;
// past that a request waits for one to come back. A thread takes back the
// connection it used last when that one is free, so that a connection's
// statements and pages stay in one core's caches; taking and giving back a
// free connection take no lock. A later connection that cannot be opened is
// an internal error (std::runtime_error), not a new message: the stored
// outcome never changes. The connections are closed when the state is
// destroyed.
//
// Writers. The shared lock of the read transaction is taken by the
// request's first read and released when the request ends; on Linux the
// process keeps it a moment longer (database/shared_lock_lease.h). So
// another process can update the file while the object is idle, and waits
// (its own busy handler) only while requests run, or that moment after.
// Once such a writer waits for the readers to finish, new requests wait for
// it (their busy handler) instead of overlapping it for ever.
//
// Where the file lies is the platform's business: the state is given a
// function that computes the path (see database/database_path.h).
//
// Thread safety: every member may be called from any number of threads at
// once. One open_database() at a time tries; the others wait for it and then
// see the same outcome (the outcome is published with release order after
// the connection and message are stored). open_error() may be read once
// open_database() has returned false in the calling thread. If computing the
// path throws (an allocation failure), the exception leaves open_database()
// and the state stays untried. A RequestConnection belongs to one request on
// one thread; the state must outlive it.
#pragma once

#include <sqlite3.h>

#include <array>
#include <atomic>
#include <cassert>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "database/dictionary_file.h"

namespace orzu {

using DatabasePathProvider = std::function<std::u16string()>;

// The open-error message: this prefix (UTF-8), then the path tried.
inline constexpr char kOpenErrorPrefix[] = "Nu s-a putut deschide baza de date: ";

// The page cache each connection keeps for itself (SQLite's cache_size, in
// KiB): the pages it uses over and over (the top of each b-tree) stay there;
// the rest come from the process's shared cache of the file.
inline constexpr int kConnectionCacheKibibytes = 4096;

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

  // True when the dictionary is usable. Tries the open on the first call,
  // and again on later calls while the last try met side files.
  bool open_database();

  // Whether an open has been tried; safe to ask at any moment.
  bool open_attempted() const { return outcome_.load() != Outcome::untried; }
  // The stored message; empty when the open succeeded.
  // REQUIRES: open_database() has returned.
  const std::u16string& open_error() const;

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

  enum class Outcome { untried, open, failed, failed_for_now };

  // Tries the open (the caller holds open_mutex_); returns the outcome.
  Outcome try_open();
  // The index of a place taken for the caller, or kMaxConnections when all
  // are in use. `order` is that of the loads that look for a free one.
  std::size_t take_free_slot(std::memory_order order);
  RequestConnection connection_in_slot(std::size_t slot);
  // Puts a connection back when its request ends; when its transaction
  // could not be ended it is closed, and its place opened anew next time.
  void give_back(std::size_t slot, sqlite3* connection);

  DatabasePathProvider path_provider_;
  std::mutex open_mutex_;
  std::atomic<Outcome> outcome_{Outcome::untried};
  // Written by the first try, under open_mutex_, before outcome_ leaves
  // untried; read only after it.
  std::u16string path_;
  std::u16string open_error_;
  // Set by the try that opens, before outcome_ becomes open.
  std::shared_ptr<OpenedDictionaryFile> file_;

  std::array<Slot, kMaxConnections> slots_;
  // Requests that found every place in use wait here; waiting_ counts them
  // (changed under wait_mutex_, read by every give_back without it).
  std::mutex wait_mutex_;
  std::condition_variable slot_released_;
  std::atomic<std::size_t> waiting_{0};
};

// Opens one dictionary connection as every connection of a component object
// is opened (see above), on the given file. Returns the SQLite result of the
// open; on success `connection` holds the tuned connection, on failure it is
// null (whatever SQLite handed back is closed).
int open_dictionary_connection(const OpenedDictionaryFile& file, sqlite3** connection);
// The same on a path, for a connection of its own outside any object (tools
// and tests): on the file the path names now, when it is a usable
// dictionary file; else SQLITE_CANTOPEN.
int open_dictionary_connection(const std::string& path_utf8, sqlite3** connection);

// Closes a connection made by open_dictionary_connection, its statement
// cache first. REQUIRES: no statement of it is still out.
void close_dictionary_connection(sqlite3* connection);

}  // namespace orzu
