// The page cache a process shares per dictionary file: what it keeps, that
// it never holds more than its capacity, that a new state of the file
// (another change counter) drops every page, and the capacity an
// administrator's setting asks for.
#include "database/shared_page_cache.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace orzu {
namespace {

constexpr std::size_t kPage = 4096;

std::vector<unsigned char> page_of(unsigned char fill, std::size_t size = kPage) {
  return std::vector<unsigned char>(size, fill);
}

std::array<unsigned char, SharedPageCache::kChangeCounterBytes> counter(unsigned char value) {
  std::array<unsigned char, SharedPageCache::kChangeCounterBytes> bytes{};
  bytes[3] = value;
  return bytes;
}

TEST(SharedPageCache, KeepsBlocksByOffsetAndSize) {
  SharedPageCache cache(16 * 64 * kPage);
  std::vector<unsigned char> out(kPage);
  EXPECT_FALSE(cache.read(kPage, out));
  cache.store(kPage, page_of(7));
  ASSERT_TRUE(cache.read(kPage, out));
  EXPECT_EQ(out, page_of(7));
  std::vector<unsigned char> other_size(kPage / 2);
  EXPECT_FALSE(cache.read(kPage, other_size));
  EXPECT_FALSE(cache.read(2 * kPage, out));
  cache.store(kPage, page_of(8));  // read again: the newer bytes
  ASSERT_TRUE(cache.read(kPage, out));
  EXPECT_EQ(out, page_of(8));
}

TEST(SharedPageCache, NeverHoldsMoreThanItsCapacityAndKeepsWhatIsUsed) {
  SharedPageCache cache(64 * 8 * kPage);  // a few pages a shard
  std::vector<unsigned char> out(kPage);
  cache.store(kPage, page_of(1));
  for (int64_t page = 2; page < 2000; ++page) {
    cache.store(page * kPage, page_of(static_cast<unsigned char>(page)));
    ASSERT_LE(cache.size_bytes(), cache.capacity_bytes());
    // A page read between the stores is the last to go.
    ASSERT_TRUE(cache.read(kPage, out)) << page;
  }
  EXPECT_EQ(out, page_of(1));
  EXPECT_GT(cache.size_bytes(), cache.capacity_bytes() / 2);
}

TEST(SharedPageCache, AnotherChangeCounterDropsEveryPage) {
  SharedPageCache cache(16 * 64 * kPage);
  std::vector<unsigned char> out(kPage);
  cache.observe_change_counter(counter(1));
  cache.store(kPage, page_of(1));
  cache.observe_change_counter(counter(1));  // the same state: kept
  EXPECT_TRUE(cache.read(kPage, out));
  cache.observe_change_counter(counter(2));
  EXPECT_FALSE(cache.read(kPage, out));
  EXPECT_EQ(cache.size_bytes(), 0u);
}

TEST(SharedPageCache, CapacityFromTheSetting) {
  constexpr std::size_t kMebibyte = std::size_t{1} << 20;
  const std::size_t fallback = kDefaultSharedPageCacheMebibytes * kMebibyte;
  const struct {
    const char* value;
    std::size_t bytes;
  } cases[] = {
      {nullptr, fallback},
      {"", fallback},
      {"64", 64 * kMebibyte},
      {"0", 0},
      {"007", 7 * kMebibyte},
      {"99999999999999999999999", kLargestSharedPageCacheMebibytes * kMebibyte},
      {"-5", fallback},
      {" 64", fallback},
      {"64MB", fallback},
      {"1.5", fallback},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value == nullptr ? "(unset)" : c.value);
    EXPECT_EQ(shared_page_cache_bytes(c.value), c.bytes);
  }
  // No capacity: nothing is kept, every read misses.
  SharedPageCache none(0);
  none.store(0, page_of(1));
  std::vector<unsigned char> out(kPage);
  EXPECT_FALSE(none.read(0, out));
}

}  // namespace
}  // namespace orzu
