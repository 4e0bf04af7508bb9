#include "text/edit_distance.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <cstddef>
#include <cstring>

#include "text/utf8_reader.h"

// How the distance is computed. After the common prefix and suffix are set
// aside (they never change the distance), a shorter text of at most 64 code
// points is the pattern of a bit-parallel algorithm, one machine word per
// column of the table (Myers, in Hyyro's form); longer patterns fall back on
// the two-row table. Texts of at most 128 bytes are decoded on the stack,
// and ASCII texts are not decoded at all.
//
// EditDistanceQuery gives each code point of its text a small symbol number
// (ASCII its own value, other code points 128 upwards), so that a measured
// text of at most 64 bytes can itself serve as the bit-parallel pattern: the
// loop then runs over the prepared text's code points, usually the shorter
// (a query of a few letters against every headword). When the measured text
// is ASCII, of at most 16 bytes, and the query has at most 8 distinct ASCII
// letters, the masks of just those letters are found from two overlapping
// eight-byte loads by word arithmetic, with no table and no loop over the
// bytes. A measured text shorter than the query is instead walked against
// the query's own masks.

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
// column of the table for the pattern (at most 64 code points) is held as two
// words of vertical +1 and -1 steps, advanced once per code point of the text
// with the mask of the positions at which that code point stands in the
// pattern; the score follows the column's last cell, without a branch.
class BitParallelColumn {
 public:
  explicit BitParallelColumn(std::size_t pattern_size)
      : last_(pattern_size == 0 ? 0 : uint64_t{1} << (pattern_size - 1)),
        score_(static_cast<int32_t>(pattern_size)) {}

  void advance(uint64_t equal) {
    const uint64_t vertical = equal | minus_;
    const uint64_t horizontal = (((equal & plus_) + plus_) ^ plus_) | equal;
    uint64_t horizontal_plus = minus_ | ~(horizontal | plus_);
    uint64_t horizontal_minus = plus_ & horizontal;
    score_ += static_cast<int32_t>((horizontal_plus & last_) != 0) -
              static_cast<int32_t>((horizontal_minus & last_) != 0);
    // Row 0 of the table grows by one per column: a +1 enters at the top.
    horizontal_plus = (horizontal_plus << 1) | 1;
    horizontal_minus <<= 1;
    plus_ = horizontal_minus | ~(vertical | horizontal_plus);
    minus_ = horizontal_plus & vertical;
    ++columns_;
  }

  // An empty pattern has no last cell: the distance is the text's length.
  int32_t distance() const { return last_ == 0 ? static_cast<int32_t>(columns_) : score_; }

 private:
  uint64_t last_;
  int32_t score_;
  uint64_t plus_ = ~uint64_t{0};
  uint64_t minus_ = 0;
  std::size_t columns_ = 0;
};

template <typename Masks, typename Char>
int32_t bit_parallel_distance(const Masks& masks, std::size_t m, const Char* text, std::size_t n) {
  BitParallelColumn column(m);
  for (std::size_t j = 0; j < n; ++j) column.advance(masks.mask(static_cast<char32_t>(text[j])));
  return column.distance();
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

// The distinct ASCII code points up to which a prepared query finds the
// masks of a short ASCII text by word arithmetic rather than in a table.
constexpr std::size_t kMaxAsciiSlots = 8;

// A text of at most 16 bytes in two eight-byte words, loaded without reading
// past it and without a loop whose length varies from text to text (the
// usual headword): the first word holds the bytes from offset 0, the second
// the eight that end the text, from second_offset (the two overlap). A text
// shorter than a word is gathered into the first word, zero past its end, and
// repeated in the second.
struct ShortText {
  static constexpr std::size_t kMaxBytes = 16;
  static_assert(std::endian::native == std::endian::little, "byte k of a word is bits 8k up");

  uint64_t first;
  uint64_t second;
  unsigned second_offset;
  uint64_t valid;

  static uint64_t load_word(const char* bytes) {
    uint64_t word;
    std::memcpy(&word, bytes, sizeof word);
    return word;
  }
  static uint64_t load_half(const char* bytes) {
    uint32_t half;
    std::memcpy(&half, bytes, sizeof half);
    return half;
  }
  static uint64_t byte_at(const char* bytes, std::size_t k) {
    return static_cast<unsigned char>(bytes[k]);
  }
  // From loads that overlap, the same byte landing twice in the same place.
  static uint64_t gather(const char* bytes, std::size_t size) {
    if (size >= 4) return load_half(bytes) | (load_half(bytes + size - 4) << (8 * (size - 4)));
    if (size == 0) return 0;
    return byte_at(bytes, 0) | (byte_at(bytes, size / 2) << (8 * (size / 2))) |
           (byte_at(bytes, size - 1) << (8 * (size - 1)));
  }

  // REQUIRES: text.size() <= kMaxBytes.
  explicit ShortText(std::string_view text) : valid((uint64_t{1} << text.size()) - 1) {
    assert(text.size() <= kMaxBytes);
    const std::size_t size = text.size();
    if (size >= 8) {
      first = load_word(text.data());
      second = load_word(text.data() + size - 8);
      second_offset = static_cast<unsigned>(size - 8);
    } else {
      first = second = gather(text.data(), size);
      second_offset = 0;
    }
  }

  bool is_ascii() const { return ((first | second) & 0x8080808080808080) == 0; }

  // Bit k set where byte k of the word is zero, exactly (no carry crosses a
  // byte): the high bits of the zero bytes, gathered by a multiply whose
  // partial products never overlap.
  static uint64_t zero_bytes(uint64_t word) {
    constexpr uint64_t kSevenBits = 0x7F7F7F7F7F7F7F7F;
    const uint64_t nonzero = ((word & kSevenBits) + kSevenBits) | word;
    const uint64_t zero_high_bits = ~(nonzero | kSevenBits);
    return ((zero_high_bits >> 7) * 0x0102040810204080) >> 56;
  }

  // The positions of the text at which the byte stands (bit i for byte i).
  uint64_t positions_of(unsigned char byte) const {
    const uint64_t pattern = 0x0101010101010101 * byte;
    return (zero_bytes(first ^ pattern) | (zero_bytes(second ^ pattern) << second_offset)) & valid;
  }
};

// A short ASCII text as the pattern against a query of few distinct ASCII
// code points: only those code points' masks are found, and the query's other
// code points, absent from the text, match nowhere.
int32_t walk_ascii_slots(const ShortText& text, std::size_t size,
                         std::span<const unsigned char> ascii_symbols,
                         std::span<const uint8_t> slots) {
  std::array<uint64_t, kMaxAsciiSlots + 1> masks;
  for (std::size_t k = 0; k < ascii_symbols.size(); ++k) {
    masks[k] = text.positions_of(ascii_symbols[k]);
  }
  masks[ascii_symbols.size()] = 0;
  BitParallelColumn column(size);
  for (const uint8_t slot : slots) column.advance(masks[slot]);
  return column.distance();
}

// The symbols above the ASCII ones that a prepared query can number: its
// masks for a measured text are then built in a table on the stack.
constexpr std::size_t kMaxOtherSymbols = 64;
constexpr std::size_t kSymbolTableSize =
    std::max<std::size_t>(256, kAsciiSize + kMaxOtherSymbols + 1);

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
  std::vector<bool> seen(kAsciiSize);
  for (const char32_t cp : code_points_) {
    if (cp < kAsciiSize) {
      if (!seen[cp]) distinct_symbols_.push_back(static_cast<uint16_t>(cp));
      seen[cp] = true;
    } else if (std::find(other_code_points_.begin(), other_code_points_.end(), cp) ==
               other_code_points_.end()) {
      other_code_points_.push_back(cp);
      distinct_symbols_.push_back(
          static_cast<uint16_t>(kAsciiSize + other_code_points_.size() - 1));
    }
  }
  // Past 64 distinct non-ASCII code points the text has more than 64 code
  // points and no symbols are needed: measurements decode both texts.
  if (other_code_points_.size() > kMaxOtherSymbols) return;
  for (const char32_t cp : code_points_) symbols_.push_back(symbol_of(cp));
  number_ascii_slots();
  if (code_points_.size() > kWordBits) return;
  masks_.assign(kAsciiSize + other_code_points_.size() + 1, 0);
  for (std::size_t i = 0; i < symbols_.size(); ++i) masks_[symbols_[i]] |= uint64_t{1} << i;
}

void EditDistanceQuery::number_ascii_slots() {
  for (const uint16_t symbol : distinct_symbols_) {
    if (symbol < kAsciiSize) ascii_symbols_.push_back(static_cast<unsigned char>(symbol));
  }
  if (ascii_symbols_.size() > kMaxAsciiSlots) {
    ascii_symbols_.clear();
    return;
  }
  const auto absent = static_cast<uint8_t>(ascii_symbols_.size());
  for (const uint16_t symbol : symbols_) {
    const auto found = std::find(ascii_symbols_.begin(), ascii_symbols_.end(), symbol);
    slots_.push_back(found == ascii_symbols_.end()
                         ? absent
                         : static_cast<uint8_t>(found - ascii_symbols_.begin()));
  }
}

uint16_t EditDistanceQuery::symbol_of(char32_t code_point) const {
  if (code_point < kAsciiSize) return static_cast<uint16_t>(code_point);
  std::size_t k = 0;
  while (k < other_code_points_.size() && other_code_points_[k] != code_point) ++k;
  return static_cast<uint16_t>(kAsciiSize + k);
}

// This text is the pattern: the other is walked once, code point by code
// point, against the prepared masks.
int32_t EditDistanceQuery::distance_as_pattern(std::string_view other) const {
  BitParallelColumn column(code_points_.size());
  if (is_ascii(other)) {
    for (const char c : other) column.advance(masks_[static_cast<unsigned char>(c)]);
  } else {
    Utf8Reader reader(other);
    while (!reader.at_end()) column.advance(masks_[symbol_of(reader.next())]);
  }
  return column.distance();
}

// The other text (at most 64 bytes, so at most 64 code points) is the
// pattern, its masks built in a table on the stack, and this text's symbols
// are walked against them. Only the entries that are read or written are
// cleared: those of the other's symbols and of this text's. An ASCII text is
// read straight from its bytes, each its own symbol; the table has room for
// any byte, so the clearing pass can also tell whether the text is ASCII.
int32_t EditDistanceQuery::distance_with_other_as_pattern(std::string_view other) const {
  if (!slots_.empty() && other.size() <= ShortText::kMaxBytes) {
    const ShortText packed(other);
    if (packed.is_ascii()) return walk_ascii_slots(packed, other.size(), ascii_symbols_, slots_);
  }
  std::array<uint64_t, kSymbolTableSize> masks;
  const auto* bytes = reinterpret_cast<const unsigned char*>(other.data());
  const std::size_t size = other.size();
  unsigned char any_high_bit = 0;
  for (std::size_t i = 0; i < size; ++i) {
    masks[bytes[i]] = 0;
    any_high_bit |= bytes[i];
  }
  if ((any_high_bit & 0x80) != 0) return distance_with_decoded_pattern(other, masks);
  for (const uint16_t symbol : distinct_symbols_) masks[symbol] = 0;
  for (std::size_t i = 0; i < size; ++i) masks[bytes[i]] |= uint64_t{1} << i;
  return walk_symbols(masks, size);
}

int32_t EditDistanceQuery::distance_with_decoded_pattern(std::string_view other,
                                                         std::span<uint64_t> masks) const {
  std::array<uint16_t, kWordBits> other_symbols;
  std::size_t m = 0;
  Utf8Reader reader(other);
  while (!reader.at_end()) {
    const uint16_t symbol = symbol_of(reader.next());
    other_symbols[m++] = symbol;
    masks[symbol] = 0;
  }
  for (const uint16_t symbol : distinct_symbols_) masks[symbol] = 0;
  for (std::size_t i = 0; i < m; ++i) masks[other_symbols[i]] |= uint64_t{1} << i;
  return walk_symbols(masks, m);
}

int32_t EditDistanceQuery::walk_symbols(std::span<const uint64_t> masks,
                                        std::size_t pattern_size) const {
  BitParallelColumn column(pattern_size);
  for (const uint16_t symbol : symbols_) column.advance(masks[symbol]);
  return column.distance();
}

int32_t EditDistanceQuery::distance_to(std::string_view other) const {
  // The loop runs once per code point of the walked text: walk the shorter.
  const bool fits_as_pattern =
      other.size() <= kWordBits && other_code_points_.size() <= kMaxOtherSymbols;
  if (!masks_.empty() && (other.size() < code_points_.size() || !fits_as_pattern)) {
    return distance_as_pattern(other);
  }
  if (fits_as_pattern) return distance_with_other_as_pattern(other);
  const DecodedText decoded(other);
  return distance(decoded.data(), decoded.size(), code_points_.data(), code_points_.size());
}

}  // namespace orzu
