#include "database/shared_page_cache.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace orzu {
namespace {

std::array<uint64_t, 2> as_words(std::span<const unsigned char, SharedPageCache::kChangeCounterBytes> bytes) {
  std::array<uint64_t, 2> words{};
  std::memcpy(words.data(), bytes.data(), bytes.size());
  return words;
}

}  // namespace

std::size_t shared_page_cache_bytes(const char* variable_value) {
  constexpr std::size_t kMebibyte = std::size_t{1} << 20;
  const std::size_t fallback = kDefaultSharedPageCacheMebibytes * kMebibyte;
  if (variable_value == nullptr || *variable_value == '\0') return fallback;
  std::size_t mebibytes = 0;
  for (const char* digit = variable_value; *digit != '\0'; ++digit) {
    if (*digit < '0' || *digit > '9') return fallback;
    mebibytes = std::min(mebibytes * 10 + static_cast<std::size_t>(*digit - '0'),
                         kLargestSharedPageCacheMebibytes);
  }
  return mebibytes * kMebibyte;
}

std::size_t shared_page_cache_bytes_from_environment() {
  static const std::size_t bytes = shared_page_cache_bytes(std::getenv(kPageCacheVariable));
  return bytes;
}

SharedPageCache::SharedPageCache(std::size_t capacity_bytes)
    : shard_capacity_(capacity_bytes / kShards), shards_(std::make_unique<Shard[]>(kShards)) {}

SharedPageCache::Shard& SharedPageCache::shard_of(int64_t offset) {
  // Pages are at multiples of a power of two: spread by the page number.
  const auto page = static_cast<uint64_t>(offset) >> 9;
  return shards_[(page ^ (page >> 6)) % kShards];
}

bool SharedPageCache::read(int64_t offset, std::span<unsigned char> out) {
  Shard& shard = shard_of(offset);
  const std::shared_lock lock(shard.mutex);
  const auto found = shard.blocks.find(offset);
  if (found == shard.blocks.end() || found->second.bytes.size() != out.size()) return false;
  std::memcpy(out.data(), found->second.bytes.data(), out.size());
  if (!found->second.recently_used.load(std::memory_order_relaxed)) {
    found->second.recently_used.store(true, std::memory_order_relaxed);
  }
  return true;
}

void SharedPageCache::make_room(Shard& shard, std::size_t needed, std::size_t capacity) {
  while (shard.bytes + needed > capacity && !shard.clock.empty()) {
    const int64_t offset = shard.clock.front();
    shard.clock.pop_front();
    const auto found = shard.blocks.find(offset);
    if (found->second.recently_used.load(std::memory_order_relaxed)) {
      found->second.recently_used.store(false, std::memory_order_relaxed);
      shard.clock.push_back(offset);
      continue;
    }
    shard.bytes -= found->second.bytes.size();
    shard.blocks.erase(found);
  }
}

void SharedPageCache::store(int64_t offset, std::span<const unsigned char> block) {
  if (block.size() > shard_capacity_) return;
  Shard& shard = shard_of(offset);
  const std::unique_lock lock(shard.mutex);
  const auto [place, added] = shard.blocks.try_emplace(offset);
  if (!added) {
    // Another connection read it meanwhile (the same bytes), or a block of
    // another size lies there: the newer read wins.
    shard.bytes -= place->second.bytes.size();
    place->second.bytes.assign(block.begin(), block.end());
    shard.bytes += block.size();
    return;
  }
  shard.blocks.erase(place);  // room first, so that the hand never meets it
  make_room(shard, block.size(), shard_capacity_);
  shard.blocks[offset].bytes.assign(block.begin(), block.end());
  shard.clock.push_back(offset);
  shard.bytes += block.size();
}

void SharedPageCache::observe_change_counter(
    std::span<const unsigned char, kChangeCounterBytes> counter) {
  const std::array<uint64_t, 2> seen = as_words(counter);
  const auto same = [&] {
    return change_counter_[0].load(std::memory_order_acquire) == seen[0] &&
           change_counter_[1].load(std::memory_order_acquire) == seen[1];
  };
  if (same()) return;
  const std::lock_guard lock(counter_mutex_);
  if (same()) return;
  drop_everything();
  change_counter_[0].store(seen[0], std::memory_order_release);
  change_counter_[1].store(seen[1], std::memory_order_release);
}

void SharedPageCache::drop_everything() {
  for (std::size_t k = 0; k < kShards; ++k) {
    Shard& shard = shards_[k];
    const std::unique_lock lock(shard.mutex);
    shard.blocks.clear();
    shard.clock.clear();
    shard.bytes = 0;
  }
}

std::size_t SharedPageCache::size_bytes() {
  std::size_t bytes = 0;
  for (std::size_t k = 0; k < kShards; ++k) {
    const std::shared_lock lock(shards_[k].mutex);
    bytes += shards_[k].bytes;
  }
  return bytes;
}

}  // namespace orzu
