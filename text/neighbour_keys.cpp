#include "text/neighbour_keys.h"

#include <algorithm>

#include "text/utf8.h"
#include "text/utf8_reader.h"

namespace orzu {

std::vector<std::string> neighbour_keys(std::string_view text) {
  const CodePoints code_points = utf8_decode(text);
  std::vector<std::string> keys;
  keys.reserve(code_points.size() + 1);
  keys.push_back(utf8_encode(code_points));
  for (std::size_t deleted = 0; deleted < code_points.size(); ++deleted) {
    std::string key;
    for (std::size_t i = 0; i < code_points.size(); ++i) {
      if (i != deleted) utf8_encode_code_point(code_points[i], key);
    }
    // Deleting either of two equal neighbours gives the same key.
    if (std::find(keys.begin(), keys.end(), key) == keys.end()) keys.push_back(std::move(key));
  }
  return keys;
}

std::size_t code_point_count(std::string_view text) {
  std::size_t count = 0;
  Utf8Reader reader(text);
  while (!reader.at_end()) {
    reader.next();
    ++count;
  }
  return count;
}

}  // namespace orzu
