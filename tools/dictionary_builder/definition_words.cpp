#include "tools/dictionary_builder/definition_words.h"

#include <cstddef>

#include "text/query_filter.h"
#include "text/utf8.h"
#include "text/utf8_reader.h"
#include "tools/dictionary_builder/dictionary_records.h"

namespace orzu::builder {
namespace {

bool is_line_break(char byte) { return byte == '\n' || byte == '\r'; }

// The offset just past the '#' that closes the abbreviation opened at
// `open`, or 0 when that '#' has no partner on its line. The abbreviation
// holds at least one byte, which may itself be a '#'.
std::size_t abbreviation_end(std::string_view body, std::size_t open) {
  for (std::size_t k = open + 1; k < body.size() && !is_line_break(body[k]); ++k) {
    if (body[k] == '#' && k > open + 1) return k + 1;
  }
  return 0;
}

// The body without abbreviations and without the markers that the formatter
// drops, so that what remains splits into words on word characters alone.
std::string searchable_text(std::string_view body) {
  std::string text;
  text.reserve(body.size());
  for (std::size_t k = 0; k < body.size(); ++k) {
    const char byte = body[k];
    if (byte == '@' || byte == '$' || byte == '%') continue;
    if (byte == '#') {
      const std::size_t end = abbreviation_end(body, k);
      if (end != 0) {
        // Whatever surrounds the abbreviation stays apart.
        text += ' ';
        k = end - 1;
      }
      continue;
    }
    text += byte;
  }
  return text;
}

}  // namespace

std::vector<std::string> definition_words(std::string_view body) {
  const std::string text = searchable_text(body);
  std::vector<std::string> words;
  std::string word;
  Utf8Reader reader(text);
  while (!reader.at_end()) {
    const char32_t cp = reader.next();
    if (is_word_character(cp)) {
      utf8_encode_code_point(cp, word);
    } else if (!word.empty()) {
      words.push_back(canonical_word(word));
      word.clear();
    }
  }
  if (!word.empty()) words.push_back(canonical_word(word));
  return words;
}

}  // namespace orzu::builder
