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
// EditDistanceQuery keeps one text prepared (decoded, with the bit masks of
// its code points) for measuring many others against it, as the SQL function
// `similar` does with its bound argument over a table scan. A query is
// immutable once built and may be shared between threads.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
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
  std::string text_;
  std::vector<char32_t> code_points_;
  // For each code point of the text, the positions at which it stands (bit i
  // for position i); filled only when the text has at most 64 code points.
  std::vector<uint64_t> ascii_masks_;
  std::vector<std::pair<char32_t, uint64_t>> other_masks_;
};

}  // namespace orzu
