// reference_distance: the edit distance by the plainest means, the reference
// that the tests and the fuzz target of edit_distance compare it with.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <vector>

#include "text/utf8.h"

namespace orzu::test {

// The two-row table over code points, as plain as it can be written.
inline int32_t reference_distance(std::string_view a, std::string_view b) {
  const CodePoints x = utf8_decode(a);
  const CodePoints y = utf8_decode(b);
  std::vector<int32_t> previous(y.size() + 1);
  std::vector<int32_t> current(y.size() + 1);
  for (std::size_t j = 0; j <= y.size(); ++j) previous[j] = static_cast<int32_t>(j);
  for (std::size_t i = 1; i <= x.size(); ++i) {
    current[0] = static_cast<int32_t>(i);
    for (std::size_t j = 1; j <= y.size(); ++j) {
      current[j] = std::min(
          {previous[j - 1] + (x[i - 1] == y[j - 1] ? 0 : 1), previous[j] + 1, current[j - 1] + 1});
    }
    std::swap(previous, current);
  }
  return previous[y.size()];
}

}  // namespace orzu::test
