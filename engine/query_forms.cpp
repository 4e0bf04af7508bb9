#include "engine/query_forms.h"

#include <limits>
#include <locale>
#include <regex>

#include "text/diacritic_variants.h"
#include "text/letters.h"

namespace orzu {
namespace {

// libstdc++'s default matcher backtracks by recursion, one level per byte a
// repetition consumes, so a long text could exhaust the stack of the host's
// thread; its polynomial (breadth-first) matcher gives the same matches
// without that depth. The classic locale keeps \s and \d independent of
// whatever locale the host has installed.
std::regex compile_form(const char* pattern) {
  std::regex expression;
  expression.imbue(std::locale::classic());
#if defined(__GLIBCXX__)
  expression.assign(pattern, std::regex::ECMAScript | std::regex_constants::__polynomial);
#else
  expression.assign(pattern, std::regex::ECMAScript);
#endif
  return expression;
}

const std::regex& definition_number_form() {
  static const std::regex form = compile_form(R"(^def:\s*(\d+)\s*$)");
  return form;
}
const std::regex& definition_text_form() {
  static const std::regex form = compile_form(R"(^def:\s*(.*))");
  return form;
}
const std::regex& headword_number_form() {
  static const std::regex form = compile_form(R"(^cuv:\s*(\d+)\s*$)");
  return form;
}
const std::regex& slashed_pattern_form() {
  static const std::regex form = compile_form(R"(^\s*/(.+)/\s*$)");
  return form;
}

using ViewMatch = std::match_results<std::string_view::const_iterator>;

std::string_view group_one(std::string_view text, const ViewMatch& match) {
  return text.substr(static_cast<std::size_t>(match.position(1)),
                     static_cast<std::size_t>(match.length(1)));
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

std::optional<int64_t> match_number(std::string_view text, std::string_view prefix,
                                    const std::regex& form) {
  // The literal prefix is a cheap necessary condition: plain words never
  // reach the matcher.
  if (!text.starts_with(prefix)) return std::nullopt;
  ViewMatch match;
  if (!std::regex_match(text.begin(), text.end(), match, form)) return std::nullopt;
  return read_saturated_decimal(group_one(text, match));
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
  normalized = fold_foreign_diacritics(normalized);
  normalized = to_lower_text(normalized);
  normalized = cedilla_to_comma(normalized);
  // The lenient decoding of the steps above reads an overlong form such as
  // C0 BB as the ASCII byte it spells (';') and writes that byte back, so
  // the quotes are removed once more from the now well-formed text.
  normalized = remove_quote_bytes(normalized);
  return collapse_blanks(normalized);
}

std::optional<int64_t> match_definition_number(std::string_view text) {
  return match_number(text, "def:", definition_number_form());
}

std::optional<int64_t> match_headword_number(std::string_view text) {
  return match_number(text, "cuv:", headword_number_form());
}

std::optional<std::string_view> match_definition_text(std::string_view text) {
  if (!text.starts_with("def:")) return std::nullopt;
  ViewMatch match;
  if (!std::regex_search(text.begin(), text.end(), match, definition_text_form(),
                         std::regex_constants::match_continuous)) {
    return std::nullopt;
  }
  return group_one(text, match);
}

std::optional<std::string_view> match_slashed_pattern(std::string_view text) {
  if (text.find('/') == std::string_view::npos) return std::nullopt;
  ViewMatch match;
  if (!std::regex_match(text.begin(), text.end(), match, slashed_pattern_form())) {
    return std::nullopt;
  }
  return group_one(text, match);
}

bool has_wildcards(std::string_view text) {
  return text.find_first_of("*?") != std::string_view::npos;
}

}  // namespace orzu
