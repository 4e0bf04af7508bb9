// The input filter and the query normalisation on any bytes.
//
// Input: one byte of flags (bit 0: search inside definitions), then the text.
// Checks filter_query_text against its plain form (decode every code point,
// keep what the rule keeps, encode again), and that normalize_query gives
// what its contract promises: no ASCII capital, no cedilla s or t, no quote
// or semicolon, no blank at either end and no two in a row.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/query_forms.h"
#include "fuzz/fuzz_check.h"
#include "text/query_filter.h"
#include "text/utf8.h"

namespace {

using namespace orzu;

bool is_kept_blank(char32_t cp) { return cp == 0x09 || cp == 0x0A || cp == 0x0D || cp == 0x20; }

std::string plain_filter(std::string_view text, bool search_definitions) {
  const CodePoints code_points = utf8_decode(text);
  CodePoints kept;
  if (search_definitions) {
    for (const char32_t cp : code_points) {
      if (is_word_character(cp) || is_kept_blank(cp)) kept.push_back(cp);
    }
    return utf8_encode(kept);
  }
  std::size_t i = 0;
  while (i < code_points.size() && !is_word_character(code_points[i])) ++i;
  while (i < code_points.size() && is_word_character(code_points[i]))
    kept.push_back(code_points[i++]);
  return utf8_encode(kept);
}

// What the contract of normalize_query promises. (It is not idempotent: the
// lower-case rule the dictionary was written with maps U+0138 to U+0139, which
// a second pass folds.)
void check_normal_form(std::string_view text) {
  const std::string normal = normalize_query(text);
  for (const char32_t cp : utf8_decode(normal)) {
    fuzz::check(!(cp >= U'A' && cp <= U'Z'), "normalize_query left an ASCII capital", normal);
    fuzz::check(cp != 0x15E && cp != 0x15F && cp != 0x162 && cp != 0x163,
                "normalize_query left a cedilla letter", normal);
    fuzz::check(cp != U'"' && cp != U'\'' && cp != U';', "normalize_query left a quote", normal);
  }
  fuzz::check(normal.find("  ") == std::string::npos, "normalize_query left two blanks", normal);
  fuzz::check(normal.empty() || (normal.front() != ' ' && normal.back() != ' '),
              "normalize_query left a blank at an end", normal);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const bool search_definitions = (data[0] & 1) != 0;
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);

  const std::string filtered = filter_query_text(text, search_definitions);
  fuzz::check_equal("filter_query_text equals its plain form", filtered,
                    plain_filter(text, search_definitions));
  check_normal_form(text);
  check_normal_form(filtered);
  return 0;
}
