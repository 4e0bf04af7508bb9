#include "text/query_filter.h"

#include "text/ascii.h"
#include "text/letters.h"
#include "text/utf8.h"
#include "text/utf8_reader.h"

namespace orzu {
namespace {

bool is_kept_blank(char32_t cp) { return cp == 0x09 || cp == 0x0A || cp == 0x0D || cp == 0x20; }

}  // namespace

bool is_word_character(char32_t code_point) {
  if (code_point < 0x80) {
    const char byte = static_cast<char>(code_point);
    return is_ascii_digit(byte) || is_ascii_letter(byte);
  }
  return diacritic_fold_replacement(code_point) != nullptr;
}

std::string filter_query_text(std::string_view text, bool search_definitions) {
  std::string out;
  out.reserve(text.size());
  Utf8Reader reader(text);
  if (search_definitions) {
    while (!reader.at_end()) {
      const char32_t cp = reader.next();
      if (is_word_character(cp) || is_kept_blank(cp)) utf8_encode_code_point(cp, out);
    }
    return out;
  }
  bool in_word = false;
  while (!reader.at_end()) {
    const char32_t cp = reader.next();
    if (is_word_character(cp)) {
      in_word = true;
      utf8_encode_code_point(cp, out);
    } else if (in_word) {
      break;
    }
  }
  return out;
}

}  // namespace orzu
