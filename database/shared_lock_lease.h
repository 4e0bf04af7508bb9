// SharedLockLease: the process's shared lock on one dictionary file, kept for
// a moment after the last read transaction ends (POSIX only).
//
// Why. SQLite's unix VFS takes a read transaction's shared lock from the
// system (three fcntl calls, and a fourth to drop it) only when no other
// connection of the process holds it at the time; otherwise it just counts.
// Requests that follow one another closely, as a macro's look-ups or a
// server's do, would take and drop it from the system every time: about
// 1.5 µs of each exact look-up. A connection about to drop its lock hands it
// over to the lease instead: the lease's own file, opened on the same name,
// joins the process's count (free while the connection still holds the
// lock), so the next request finds the lock held and only counts too.
//
// What a lease never changes: each read transaction still reads the file's
// change counter and looks for a hot journal, so every request sees the file
// as it is when it begins (a lease only keeps SQLite writers out, never
// another program's plain writes, which the readers notice as before).
//
// Writers. A writer of another process commits once no process holds a
// shared lock, so the lease gives it back
//   - when the file has had no read transaction for `linger`, from a thread
//     of the process's own (one for all leases, started with the first one
//     taken, asleep while none is held): a writer that finds an idle host
//     in its way waits at most that long;
//   - at once, when a read transaction about to begin finds a writer waiting
//     (writer_waits(), see OpenedDictionaryFile::new_reader_must_wait);
//     the lease is then not taken again until a read transaction begins with
//     no writer waiting (no_writer_waits()).
//
// Fork: before a fork every lease gives its lock back (the child would
// inherit SQLite's count of it without the lock), and a child takes none.
//
// Thread-safe: every member may be called from any thread. The owner (the
// dictionary file) holds it by shared_ptr; the giving-back thread only
// watches it, so it ends with its owner, giving the lock back and closing
// its file.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

struct sqlite3_file;
struct sqlite3_vfs;

namespace orzu {

// How long an idle file's lock stays with the process.
inline constexpr std::chrono::milliseconds kSharedLockLinger{2};

class SharedLockLease : public std::enable_shared_from_this<SharedLockLease> {
 public:
  using Clock = std::chrono::steady_clock;

  // base: the VFS whose files the connections are; connection_name: the
  // name they open the dictionary by. Opens nothing yet.
  SharedLockLease(sqlite3_vfs* base, std::string connection_name,
                  Clock::duration linger = kSharedLockLinger);
  ~SharedLockLease();

  SharedLockLease(const SharedLockLease&) = delete;
  SharedLockLease& operator=(const SharedLockLease&) = delete;

  // Called by a connection that still holds its shared lock and is about to
  // drop it: the lease holds the lock from now on (or holds it longer).
  // Does nothing while a writer waits, or when the lease cannot be given
  // back by the thread (it could not be started, or this is a child of a
  // fork, which has no such thread).
  void take_over();
  // A read transaction found a writer waiting: the lock goes back now.
  void writer_waits();
  // A read transaction began with no writer waiting.
  void no_writer_waits() {
    if (writer_waiting_.load(std::memory_order_relaxed)) {
      writer_waiting_.store(false, std::memory_order_relaxed);
    }
  }

  bool held() const { return held_.load(std::memory_order_acquire); }

  // For the giving-back thread: when the lease falls due, and giving it
  // back if it has by `now`.
  Clock::time_point due() const;
  void give_back_if_due(Clock::time_point now);

 private:
  static void before_fork();
  static void after_fork_in_parent();
  static void after_fork_in_child();

  void join_the_fork_list();
  bool open_file();  // under mutex_
  void give_back();  // under mutex_
  void note_use(Clock::time_point now);

  sqlite3_vfs* const base_;
  const std::string connection_name_;
  const Clock::duration linger_;

  std::mutex mutex_;  // the file and the taking and giving back
  std::unique_ptr<unsigned char[]> file_storage_;
  sqlite3_file* file_ = nullptr;  // the lease's own file, once opened

  std::atomic<bool> in_fork_list_{false};
  std::atomic<bool> held_{false};
  std::atomic<bool> writer_waiting_{false};
  std::atomic<int64_t> last_use_{0};  // Clock ticks of the last take_over
};

}  // namespace orzu
