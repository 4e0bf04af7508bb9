#include "text/edit_distance.h"

#include <algorithm>
#include <array>
#include <cstddef>

#include "text/utf8_reader.h"

namespace orzu {
namespace {

constexpr std::size_t kWordBits = 64;
constexpr std::size_t kAsciiSize = 128;

// A text decoded into code points: on the stack when it has at most
// kInlineBytes bytes (never more code points than bytes), on the heap beyond.
class DecodedText {
 public:
  static constexpr std::size_t kInlineBytes = 128;

  explicit DecodedText(std::string_view text) {
    char32_t* out = inline_.data();
    if (text.size() > kInlineBytes) {
      heap_.resize(text.size());
      out = heap_.data();
    }
    Utf8Reader reader(text);
    while (!reader.at_end()) out[size_++] = reader.next();
    data_ = out;
  }
  DecodedText(const DecodedText&) = delete;
  DecodedText& operator=(const DecodedText&) = delete;

  const char32_t* data() const { return data_; }
  std::size_t size() const { return size_; }

 private:
  std::array<char32_t, kInlineBytes> inline_;
  std::vector<char32_t> heap_;
  const char32_t* data_ = nullptr;
  std::size_t size_ = 0;
};

bool is_ascii(std::string_view text) {
  for (const char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

// The position masks of a pattern of at most 64 code points, on the stack,
// for one measurement against one known text. Only the entries that the text
// will ask for are cleared, so that no call pays for clearing all of them.
class LocalMasks {
 public:
  template <typename Char>
  LocalMasks(const Char* pattern, std::size_t m, const Char* text, std::size_t n) {
    for (std::size_t j = 0; j < n; ++j) {
      if (text[j] < kAsciiSize) ascii_[text[j]] = 0;
    }
    for (std::size_t i = 0; i < m; ++i) add(static_cast<char32_t>(pattern[i]), uint64_t{1} << i);
  }

  uint64_t mask(char32_t code_point) const {
    if (code_point < kAsciiSize) return ascii_[code_point];
    for (std::size_t k = 0; k < other_count_; ++k) {
      if (other_code_points_[k] == code_point) return other_masks_[k];
    }
    return 0;
  }

 private:
  void add(char32_t code_point, uint64_t bit) {
    if (code_point < kAsciiSize) {
      ascii_[code_point] |= bit;
      return;
    }
    std::size_t k = 0;
    while (k < other_count_ && other_code_points_[k] != code_point) ++k;
    if (k == other_count_) {
      other_code_points_[k] = code_point;
      other_masks_[k] = 0;
      ++other_count_;
    }
    other_masks_[k] |= bit;
  }

  // Deliberately left uninitialised: see the constructor.
  std::array<uint64_t, kAsciiSize> ascii_;
  std::array<char32_t, kWordBits> other_code_points_;
  std::array<uint64_t, kWordBits> other_masks_;
  std::size_t other_count_ = 0;
};

// Myers' bit-vector algorithm in Hyyro's form for the global distance: the
// column of the table for the pattern (at most 64 code points, given by its
// masks) is held as two words of vertical +1 and -1 steps, advanced once per
// code point of the text; the score follows the column's last cell.
template <typename Masks, typename Char>
int32_t bit_parallel_distance(const Masks& masks, std::size_t m, const Char* text, std::size_t n) {
  if (m == 0) return static_cast<int32_t>(n);
  uint64_t plus = ~uint64_t{0};
  uint64_t minus = 0;
  const uint64_t last = uint64_t{1} << (m - 1);
  auto score = static_cast<int32_t>(m);
  for (std::size_t j = 0; j < n; ++j) {
    const uint64_t equal = masks.mask(static_cast<char32_t>(text[j]));
    const uint64_t vertical = equal | minus;
    const uint64_t horizontal = (((equal & plus) + plus) ^ plus) | equal;
    uint64_t horizontal_plus = minus | ~(horizontal | plus);
    uint64_t horizontal_minus = plus & horizontal;
    if (horizontal_plus & last) {
      ++score;
    } else if (horizontal_minus & last) {
      --score;
    }
    // Row 0 of the table grows by one per column: a +1 enters at the top.
    horizontal_plus = (horizontal_plus << 1) | 1;
    horizontal_minus <<= 1;
    plus = horizontal_minus | ~(vertical | horizontal_plus);
    minus = horizontal_plus & vertical;
  }
  return score;
}

// The two-row table, for patterns too long for one machine word.
template <typename Char>
int32_t table_distance(const Char* a, std::size_t m, const Char* b, std::size_t n) {
  std::vector<int32_t> previous(n + 1);
  std::vector<int32_t> current(n + 1);
  for (std::size_t j = 0; j <= n; ++j) previous[j] = static_cast<int32_t>(j);
  for (std::size_t i = 1; i <= m; ++i) {
    current[0] = static_cast<int32_t>(i);
    for (std::size_t j = 1; j <= n; ++j) {
      const int32_t replace = previous[j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1);
      current[j] = std::min({replace, previous[j] + 1, current[j - 1] + 1});
    }
    std::swap(previous, current);
  }
  return previous[n];
}

template <typename Char>
int32_t distance(const Char* a, std::size_t m, const Char* b, std::size_t n) {
  while (m > 0 && n > 0 && a[0] == b[0]) {
    ++a;
    ++b;
    --m;
    --n;
  }
  while (m > 0 && n > 0 && a[m - 1] == b[n - 1]) {
    --m;
    --n;
  }
  if (m > n) {
    std::swap(a, b);
    std::swap(m, n);
  }
  if (m == 0) return static_cast<int32_t>(n);
  if (m <= kWordBits) return bit_parallel_distance(LocalMasks(a, m, b, n), m, b, n);
  return table_distance(a, m, b, n);
}

// The masks of a prepared query, read from its vectors.
struct QueryMasks {
  const std::vector<uint64_t>& ascii;
  const std::vector<std::pair<char32_t, uint64_t>>& others;

  uint64_t mask(char32_t code_point) const {
    if (code_point < kAsciiSize) return ascii[code_point];
    for (const auto& [other, bits] : others) {
      if (other == code_point) return bits;
    }
    return 0;
  }
};

}  // namespace

int32_t edit_distance(std::string_view a, std::string_view b) {
  if (is_ascii(a) && is_ascii(b)) {
    return distance(reinterpret_cast<const unsigned char*>(a.data()), a.size(),
                    reinterpret_cast<const unsigned char*>(b.data()), b.size());
  }
  const DecodedText x(a);
  const DecodedText y(b);
  return distance(x.data(), x.size(), y.data(), y.size());
}

EditDistanceQuery::EditDistanceQuery(std::string_view text) : text_(text) {
  Utf8Reader reader(text);
  while (!reader.at_end()) code_points_.push_back(reader.next());
  if (code_points_.size() > kWordBits) return;
  ascii_masks_.assign(kAsciiSize, 0);
  for (std::size_t i = 0; i < code_points_.size(); ++i) {
    const char32_t cp = code_points_[i];
    const uint64_t bit = uint64_t{1} << i;
    if (cp < kAsciiSize) {
      ascii_masks_[cp] |= bit;
      continue;
    }
    const auto found = std::find_if(other_masks_.begin(), other_masks_.end(),
                                    [cp](const auto& entry) { return entry.first == cp; });
    if (found == other_masks_.end()) {
      other_masks_.emplace_back(cp, bit);
    } else {
      found->second |= bit;
    }
  }
}

int32_t EditDistanceQuery::distance_to(std::string_view other) const {
  const DecodedText decoded(other);
  if (code_points_.size() <= kWordBits) {
    return bit_parallel_distance(QueryMasks{ascii_masks_, other_masks_}, code_points_.size(),
                                 decoded.data(), decoded.size());
  }
  return distance(decoded.data(), decoded.size(), code_points_.data(), code_points_.size());
}

}  // namespace orzu
