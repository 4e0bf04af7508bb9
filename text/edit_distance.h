// edit_distance: Levenshtein distance over code points (insert, delete and
// replace cost 1; no transposition), the texts read by utf8_decode's lenient
// rule. Exact for any input.
//
// When the shorter text has at most 64 code points (after the common prefix
// and suffix, which never change the distance, are set aside), the distance
// is computed with a bit-parallel algorithm, one machine word per column of
// the table (Myers, in Hyyro's form). Texts of at most 128 bytes are measured
// without any heap allocation, and ASCII texts are not even decoded. Longer
// patterns fall back on the two-row table. Pure, safe on any thread.
//
// EditDistanceQuery keeps one text prepared for measuring many others against
// it, as the SQL function `similar` does with its bound argument over a table
// scan. Each code point of the prepared text is given a small symbol number
// (ASCII its own value, other code points 128 upwards), so that a measured
// text of at most 64 bytes can itself serve as the bit-parallel pattern: the
// loop then runs over the prepared text's code points, usually the shorter
// (a query of a few letters against every headword). When the measured text
// is ASCII, of at most 16 bytes, and the query has at most 8 distinct ASCII
// letters, the masks of just those letters are found from two overlapping
// eight-byte loads by word arithmetic, with no table and no loop over the
// bytes. A measured text shorter than the query is instead walked against the
// query's own masks. No path allocates, and an ASCII text is read straight
// from its bytes. A query is immutable once built and may be shared between
// threads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace orzu {

int32_t edit_distance(std::string_view a, std::string_view b);

class EditDistanceQuery {
 public:
  explicit EditDistanceQuery(std::string_view text);

  // edit_distance(other, text()), the same value as the free function.
  int32_t distance_to(std::string_view other) const;
  const std::string& text() const { return text_; }

 private:
  void number_ascii_slots();
  uint16_t symbol_of(char32_t code_point) const;
  int32_t distance_as_pattern(std::string_view other) const;
  int32_t distance_with_other_as_pattern(std::string_view other) const;
  int32_t distance_with_decoded_pattern(std::string_view other, std::span<uint64_t> masks) const;
  int32_t walk_symbols(std::span<const uint64_t> masks, std::size_t pattern_size) const;

  std::string text_;
  std::vector<char32_t> code_points_;
  // The symbol of each code point of the text, in order.
  std::vector<uint16_t> symbols_;
  // The distinct symbols of the text, and its distinct non-ASCII code
  // points (code point other_code_points_[k] has symbol 128 + k). A code
  // point absent from the text has the symbol 128 + other_code_points_.size().
  std::vector<uint16_t> distinct_symbols_;
  std::vector<char32_t> other_code_points_;
  // The distinct ASCII code points of the text when they are at most 8, and
  // for each code point of the text its slot: its index among them, or their
  // count for a non-ASCII code point. Both empty when there are more.
  std::vector<unsigned char> ascii_symbols_;
  std::vector<uint8_t> slots_;
  // For each symbol (the absent one last, always 0), the positions of the
  // text at which it stands (bit i for position i); filled only when the text
  // has at most 64 code points.
  std::vector<uint64_t> masks_;
};

}  // namespace orzu
