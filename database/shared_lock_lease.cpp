#include "database/shared_lock_lease.h"

#include <pthread.h>
#include <sqlite3.h>

#include <algorithm>
#include <condition_variable>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace orzu {
namespace {

using Clock = SharedLockLease::Clock;

// A child of a fork has none of its parent's threads (and none of its
// locks): it takes no lease.
std::atomic<bool> in_forked_child{false};

// Every lease of the process, so that a fork finds none held: the child
// would inherit SQLite's count of the lease's lock without the lock itself,
// and its readers would share a lock that no one holds.
struct AllLeases {
  std::mutex mutex;
  std::vector<SharedLockLease*> leases;
};

AllLeases& all_leases() {
  static AllLeases* const leases = new AllLeases;  // lives as long as the process
  return *leases;
}

// The one thread that gives back the leases of the process as they fall
// due. It watches the leases taken (weak references: a lease ends with its
// file) and sleeps until the earliest is due, or for good while none is.
class LeaseReturner {
 public:
  static LeaseReturner& instance() {
    static LeaseReturner* const returner = new LeaseReturner;  // lives as long as the process
    return *returner;
  }

  // Whether the thread runs (started on the first call).
  bool running() {
    const std::lock_guard lock(mutex_);
    if (!started_) start();
    return running_;
  }

  void watch(std::weak_ptr<SharedLockLease> lease) {
    {
      const std::lock_guard lock(mutex_);
      const auto same = [&lease](const std::weak_ptr<SharedLockLease>& watched) {
        return !watched.owner_before(lease) && !lease.owner_before(watched);
      };
      if (std::find_if(watched_.begin(), watched_.end(), same) != watched_.end()) return;
      watched_.push_back(std::move(lease));
    }
    wake_.notify_one();
  }

 private:

  void start() {  // under mutex_
    started_ = true;
    try {
      std::thread([this] { run(); }).detach();
      running_ = true;
    } catch (const std::system_error&) {
      running_ = false;  // no thread, no leases
    }
  }

  void run() {
    std::unique_lock lock(mutex_);
    for (;;) {
      std::vector<std::shared_ptr<SharedLockLease>> due_now;
      Clock::time_point next = Clock::time_point::max();
      const Clock::time_point now = Clock::now();
      std::erase_if(watched_, [&](const std::weak_ptr<SharedLockLease>& watched) {
        std::shared_ptr<SharedLockLease> lease = watched.lock();
        if (lease == nullptr || !lease->held()) return true;
        const Clock::time_point due = lease->due();
        if (due <= now) {
          due_now.push_back(std::move(lease));
        } else {
          next = std::min(next, due);
        }
        return false;
      });
      if (!due_now.empty()) {
        // Each lease takes its own lock to give back: not under this one,
        // which take_over() asks for while holding its lease's.
        lock.unlock();
        for (const auto& lease : due_now) lease->give_back_if_due(now);
        due_now.clear();  // may end a lease whose file is gone meanwhile
        lock.lock();
        continue;
      }
      if (next == Clock::time_point::max()) {
        wake_.wait(lock);
      } else {
        wake_.wait_until(lock, next);
      }
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::vector<std::weak_ptr<SharedLockLease>> watched_;
  bool started_ = false;
  bool running_ = false;
};

}  // namespace

// Before a fork every lease gives its lock back and stays locked until the
// fork is done, so that none is taken again meanwhile.
void SharedLockLease::before_fork() {
  AllLeases& all = all_leases();
  all.mutex.lock();
  for (SharedLockLease* lease : all.leases) {
    lease->mutex_.lock();
    lease->give_back();
  }
}

void SharedLockLease::after_fork_in_parent() {
  AllLeases& all = all_leases();
  for (SharedLockLease* lease : all.leases) lease->mutex_.unlock();
  all.mutex.unlock();
}

void SharedLockLease::after_fork_in_child() {
  in_forked_child = true;
  after_fork_in_parent();
}

// Locks, in the only order they are taken: the list of all leases, then a
// lease's own, then (opening the lease's file) the registry of opened files.
// A lease is constructed under that registry's lock, so it joins the list
// only later, at its first take_over(), under no other lock.
SharedLockLease::SharedLockLease(sqlite3_vfs* base, std::string connection_name,
                                 Clock::duration linger)
    : base_(base), connection_name_(std::move(connection_name)), linger_(linger) {}

SharedLockLease::~SharedLockLease() {
  {
    AllLeases& all = all_leases();
    const std::lock_guard lock(all.mutex);
    std::erase(all.leases, this);
  }
  const std::lock_guard lock(mutex_);
  give_back();
  if (file_ != nullptr) file_->pMethods->xClose(file_);
}

void SharedLockLease::join_the_fork_list() {
  static const int handlers =
      pthread_atfork(&before_fork, &after_fork_in_parent, &after_fork_in_child);
  (void)handlers;
  AllLeases& all = all_leases();
  const std::lock_guard lock(all.mutex);
  if (in_fork_list_.load(std::memory_order_relaxed)) return;
  all.leases.push_back(this);
  in_fork_list_.store(true, std::memory_order_release);
}

bool SharedLockLease::open_file() {
  if (file_ != nullptr) return true;
  if (base_ == nullptr) return false;
  file_storage_ = std::make_unique<unsigned char[]>(static_cast<std::size_t>(base_->szOsFile));
  auto* file = reinterpret_cast<sqlite3_file*>(file_storage_.get());
  file->pMethods = nullptr;
  const int result = base_->xOpen(base_, connection_name_.c_str(), file,
                                  SQLITE_OPEN_MAIN_DB | SQLITE_OPEN_READONLY, nullptr);
  if (result != SQLITE_OK) {
    if (file->pMethods != nullptr) file->pMethods->xClose(file);
    file_storage_.reset();
    return false;
  }
  file_ = file;
  return true;
}

void SharedLockLease::note_use(Clock::time_point now) {
  // Written only when it moves by a tenth of the linger, so that threads
  // ending their transactions together mostly only read the shared line.
  const int64_t ticks = now.time_since_epoch().count();
  const int64_t step = linger_.count() / 10;
  if (ticks - last_use_.load(std::memory_order_relaxed) > step) {
    last_use_.store(ticks, std::memory_order_relaxed);
  }
}

void SharedLockLease::take_over() {
  if (writer_waiting_.load(std::memory_order_relaxed) ||
      in_forked_child.load(std::memory_order_relaxed)) {
    return;
  }
  note_use(Clock::now());
  if (held()) return;
  if (!LeaseReturner::instance().running()) return;
  if (!in_fork_list_.load(std::memory_order_acquire)) join_the_fork_list();
  {
    const std::lock_guard lock(mutex_);
    if (held_.load(std::memory_order_relaxed)) return;
    if (!open_file()) return;
    // The caller still holds its lock, so this only joins the count; should
    // it go to the system after all (a race with the last reader leaving),
    // it takes the lock as any reader would, or fails busy and holds nothing.
    if (file_->pMethods->xLock(file_, SQLITE_LOCK_SHARED) != SQLITE_OK) return;
    last_use_.store(Clock::now().time_since_epoch().count(), std::memory_order_relaxed);
    held_.store(true, std::memory_order_release);
  }
  LeaseReturner::instance().watch(weak_from_this());
}

void SharedLockLease::writer_waits() {
  writer_waiting_.store(true, std::memory_order_relaxed);
  if (!held()) return;
  const std::lock_guard lock(mutex_);
  give_back();
}

SharedLockLease::Clock::time_point SharedLockLease::due() const {
  return Clock::time_point(Clock::duration(last_use_.load(std::memory_order_relaxed))) + linger_;
}

void SharedLockLease::give_back_if_due(Clock::time_point now) {
  const std::lock_guard lock(mutex_);
  if (due() <= now) give_back();
}

void SharedLockLease::give_back() {
  if (!held_.load(std::memory_order_relaxed)) return;
  file_->pMethods->xUnlock(file_, SQLITE_LOCK_NONE);
  held_.store(false, std::memory_order_release);
}

}  // namespace orzu
