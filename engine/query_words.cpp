#include "engine/query_words.h"

#include "text/ascii.h"

namespace orzu {

std::vector<std::string_view> split_query_words(std::string_view text) {
  std::vector<std::string_view> words;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && is_ascii_white_space(text[i])) ++i;
    const std::size_t start = i;
    while (i < text.size() && !is_ascii_white_space(text[i])) ++i;
    if (i > start) words.push_back(text.substr(start, i - start));
  }
  return words;
}

}  // namespace orzu
