#include "engine/query_forms.h"

#include <limits>
#include <utility>

#include "text/ascii.h"
#include "text/diacritic_variants.h"
#include "text/letters.h"
#include "text/utf8.h"

namespace orzu {
namespace {

// The four forms are read by hand, each in one pass: what their patterns
// match is fixed, and the scans give, byte for byte, what the patterns give
// (the tests hold them against std::regex), with no regular-expression
// machinery to bound. `\s` and `\d` are those of the "C" locale.
bool is_form_space(char byte) { return byte == ' ' || (byte >= '\t' && byte <= '\r'); }
bool is_form_digit(char byte) { return byte >= '0' && byte <= '9'; }

std::size_t skip_spaces(std::string_view text, std::size_t at) {
  while (at < text.size() && is_form_space(text[at])) ++at;
  return at;
}

// Only ASCII digits reach here (the patterns' \d).
int64_t read_saturated_decimal(std::string_view digits) {
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
  int64_t value = 0;
  for (char digit : digits) {
    const int64_t next = digit - '0';
    if (value > (kMax - next) / 10) return kMax;
    value = value * 10 + next;
  }
  return value;
}

// "^" + prefix + "\s*(\d+)\s*$" over the whole text: the prefix, white
// space, the digits, and nothing but white space after them.
std::optional<int64_t> match_number(std::string_view text, std::string_view prefix) {
  if (!text.starts_with(prefix)) return std::nullopt;
  const std::size_t first_digit = skip_spaces(text, prefix.size());
  std::size_t end = first_digit;
  while (end < text.size() && is_form_digit(text[end])) ++end;
  if (end == first_digit || skip_spaces(text, end) != text.size()) return std::nullopt;
  return read_saturated_decimal(text.substr(first_digit, end - first_digit));
}

std::string remove_quote_bytes(std::string_view text) {
  std::string kept;
  kept.reserve(text.size());
  for (char byte : text) {
    if (byte != '"' && byte != '\'' && byte != ';') kept.push_back(byte);
  }
  return kept;
}

// Trims blanks at both ends and reduces every inner run of blanks to one.
std::string collapse_blanks(std::string_view text) {
  std::string collapsed;
  collapsed.reserve(text.size());
  bool pending_blank = false;
  for (char byte : text) {
    if (byte == ' ') {
      pending_blank = !collapsed.empty();
      continue;
    }
    if (pending_blank) collapsed.push_back(' ');
    pending_blank = false;
    collapsed.push_back(byte);
  }
  return collapsed;
}

}  // namespace

std::string normalize_query(std::string_view text) {
  std::string normalized = remove_quote_bytes(text);
  if (!has_non_ascii(normalized)) {
    // No diacritics and no multi-byte forms: of the steps below only the
    // lower case changes anything.
    for (char& byte : normalized) byte = to_ascii_lower(byte);
    return collapse_blanks(normalized);
  }
  normalized = fold_foreign_diacritics(normalized);
  normalized = to_lower_text(normalized);
  normalized = cedilla_to_comma(std::move(normalized));
  // The lenient decoding of the steps above reads an overlong form such as
  // C0 BB as the ASCII byte it spells (';') and writes that byte back, so
  // the quotes are removed once more from the now well-formed text.
  normalized = remove_quote_bytes(normalized);
  return collapse_blanks(normalized);
}

std::optional<int64_t> match_definition_number(std::string_view text) {
  return match_number(text, "def:");
}

std::optional<int64_t> match_headword_number(std::string_view text) {
  return match_number(text, "cuv:");
}

// "^def:\s*(.*)" from the start: the greedy `\s*` takes every white-space
// byte (line breaks too), then `.` stops at the first line break.
std::optional<std::string_view> match_definition_text(std::string_view text) {
  if (!text.starts_with("def:")) return std::nullopt;
  const std::size_t begin = skip_spaces(text, 4);
  const std::size_t end = text.find_first_of("\n\r", begin);
  return text.substr(begin, (end == std::string_view::npos ? text.size() : end) - begin);
}

// "^\s*/(.+)/\s*$" over the whole text: leading white space, a slash, at
// least one byte and no line break, a last slash, only white space after it.
// `.+` is greedy, so the group ends at the last slash (the only one that can
// be followed by nothing but white space).
std::optional<std::string_view> match_slashed_pattern(std::string_view text) {
  const std::size_t opening = skip_spaces(text, 0);
  if (opening == text.size() || text[opening] != '/') return std::nullopt;
  const std::size_t closing = text.rfind('/');
  if (closing <= opening + 1 || skip_spaces(text, closing + 1) != text.size()) return std::nullopt;
  const std::string_view pattern = text.substr(opening + 1, closing - opening - 1);
  if (pattern.find_first_of("\n\r") != std::string_view::npos) return std::nullopt;
  return pattern;
}

bool has_wildcards(std::string_view text) {
  return text.find_first_of("*?") != std::string_view::npos;
}

}  // namespace orzu
