// SharedPageCache: the pages of one dictionary file that the connections of
// a process have read, kept once for all of them.
//
// Connections read the file with ordinary reads (never through a memory
// map: a map turns a file truncated or overwritten by another program into
// a fatal signal); each keeps only a small page cache of its own, and the
// pages it misses come from here before they come from the file. So however
// many objects and connections read a file, the process holds its pages
// once, and never more than the capacity given at construction (for a
// dictionary file: shared_page_cache_bytes_from_environment()).
//
// Freshness. Another process may change the file between two read
// transactions. SQLite reads the file's change counter (16 bytes at offset
// 24 of its header) from the file at the start of each read transaction,
// under the shared lock: the VFS passes those bytes to observe_header(),
// and when they differ from the last ones seen every page is dropped. While
// any connection of the process holds its shared lock no writer can commit,
// so every transaction that runs at one time sees the same file, and the
// pages kept are that file's.
//
// A block is kept under its offset with its size; a read of another size at
// the same offset misses. When a shard is full, the block least recently
// used (clock order: each look-up marks its block, the hand spares a marked
// block once) makes room.
//
// Thread-safe: any number of threads may call any member at once. A block is
// copied out under the shared lock of its shard (one of kShards, by offset)
// and in under its exclusive lock, so reads never wait for each other, and
// a store waits only for the reads of its own shard.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <span>
#include <unordered_map>
#include <vector>

namespace orzu {

// What one process keeps at most of one dictionary file's pages, for all its
// objects and connections together, unless the environment variable
// kPageCacheVariable says otherwise. A 32-bit process has 2 GiB of address
// space (4 GiB at most), shared with its host.
inline constexpr std::size_t kDefaultSharedPageCacheMebibytes = sizeof(void*) >= 8 ? 256 : 64;
inline constexpr std::size_t kLargestSharedPageCacheMebibytes = sizeof(void*) >= 8 ? 65536 : 1024;
inline constexpr char kPageCacheVariable[] = "VELMORAORZU_PAGE_CACHE_MB";

// The capacity in bytes that a value of the variable asks for: a whole
// number of mebibytes, 0 (no shared cache: every page a connection misses
// is read from the file) up to kLargestSharedPageCacheMebibytes (larger
// values are cut to it); no value, or anything else, gives the default.
std::size_t shared_page_cache_bytes(const char* variable_value);
// The same for the process's environment, read once (the first call).
std::size_t shared_page_cache_bytes_from_environment();

class SharedPageCache {
 public:
  // The bytes of the header that tell one state of the file from another.
  static constexpr int64_t kChangeCounterOffset = 24;
  static constexpr std::size_t kChangeCounterBytes = 16;

  explicit SharedPageCache(std::size_t capacity_bytes);

  SharedPageCache(const SharedPageCache&) = delete;
  SharedPageCache& operator=(const SharedPageCache&) = delete;

  // Copies the block kept at `offset` into `out` when one of out.size()
  // bytes is kept there.
  bool read(int64_t offset, std::span<unsigned char> out);
  // Keeps a copy of a block just read from the file.
  void store(int64_t offset, std::span<const unsigned char> block);
  // The change counter as just read from the file: drops every block when it
  // is not the one seen last.
  void observe_change_counter(std::span<const unsigned char, kChangeCounterBytes> counter);

  std::size_t capacity_bytes() const { return shard_capacity_ * kShards; }
  // Bytes kept now, for tests and diagnostics.
  std::size_t size_bytes();

 private:
  static constexpr std::size_t kShards = 64;

  struct Block {
    std::vector<unsigned char> bytes;
    // Set by readers under the shared lock, cleared by the hand under the
    // exclusive one.
    mutable std::atomic<bool> recently_used{false};
  };
  struct Shard {
    std::shared_mutex mutex;
    std::unordered_map<int64_t, Block> blocks;
    std::deque<int64_t> clock;  // the offsets kept, the hand at the front
    std::size_t bytes = 0;
  };

  Shard& shard_of(int64_t offset);
  static void make_room(Shard& shard, std::size_t needed, std::size_t capacity);
  void drop_everything();

  std::size_t shard_capacity_;
  std::unique_ptr<Shard[]> shards_;
  // The counter seen last, as two words (no counter is all zero: SQLite
  // writes a non-zero change counter and version number with the header);
  // changed under counter_mutex_, compared without it.
  std::mutex counter_mutex_;
  std::array<std::atomic<uint64_t>, 2> change_counter_{};
};

}  // namespace orzu
