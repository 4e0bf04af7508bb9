// edit_distance: how many single code-point edits turn one text into another.
//
// The Levenshtein distance over code points: inserting, deleting or
// replacing one code point costs 1; there is no transposition. Texts are
// read as utf8_decode reads them (text/utf8.h), so any bytes are accepted:
// a stray byte counts as the one code point of its own value (the lone byte
// E9 is 'é', at distance 0 from "é"). The result is always exact, never
// bounded or estimated, and lies between the difference of the two lengths
// and the longer length, in code points. No input can exhaust the stack.
// Texts of at most 128 bytes are measured without allocating; a longer one
// is decoded on the heap, which is the only way to fail (std::bad_alloc).
//
// EditDistanceQuery holds one text prepared for measuring many others
// against it, as the SQL function `similar` does with its bound argument over
// a table scan; distance_to(other) equals edit_distance(other, text()). A
// query is immutable once built and may be shared between threads; building
// one may throw std::bad_alloc, and measuring allocates as the free function
// does.
//
// Pure functions, safe on any thread.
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
