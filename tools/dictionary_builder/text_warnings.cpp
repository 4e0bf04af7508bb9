#include "tools/dictionary_builder/text_warnings.h"

#include <algorithm>
#include <cstdio>

#include "text/query_filter.h"
#include "text/utf8.h"
#include "text/utf8_reader.h"

namespace orzu::builder {
namespace {

struct KindName {
  WarningKind kind;
  std::string_view name;
  std::string_view singular;
  std::string_view plural;
};

constexpr KindName kKindNames[kWarningKindCount] = {
    {WarningKind::duplicate_form, "duplicate-form", "duplicate form", "duplicate forms"},
    {WarningKind::unmatchable_form, "unmatchable-form", "unmatchable form", "unmatchable forms"},
    {WarningKind::headword_not_a_form, "headword-not-a-form", "headword not among its forms",
     "headwords not among their forms"},
    {WarningKind::unlisted_abbreviation, "unlisted-abbreviation", "unlisted abbreviation",
     "unlisted abbreviations"},
    {WarningKind::unbalanced_markup, "unbalanced-markup", "body with unbalanced markup",
     "bodies with unbalanced markup"},
};

const KindName& names_of(WarningKind kind) { return kKindNames[static_cast<std::size_t>(kind)]; }

bool is_line_break(char byte) { return byte == '\n' || byte == '\r'; }

// The offset of the '#' that closes the abbreviation opened at `open`, or
// nothing: the same rule as the word positions (definition_words.h) and the
// formatter's "#(.+?)#", which does not cross a line.
std::optional<std::size_t> closing_hash(std::string_view body, std::size_t open) {
  for (std::size_t k = open + 1; k < body.size() && !is_line_break(body[k]); ++k) {
    if (body[k] == '#' && k > open + 1) return k;
  }
  return std::nullopt;
}

// Calls `abbreviation(text)` for each marked abbreviation and `lone()` for
// each '#' without a partner.
template <typename OnAbbreviation, typename OnLone>
void scan_hashes(std::string_view body, OnAbbreviation abbreviation, OnLone lone) {
  for (std::size_t k = 0; k < body.size(); ++k) {
    if (body[k] != '#') continue;
    if (const auto close = closing_hash(body, k)) {
      abbreviation(body.substr(k + 1, *close - k - 1));
      k = *close;
    } else {
      lone();
    }
  }
}

}  // namespace

std::string_view warning_kind_name(WarningKind kind) { return names_of(kind).name; }

std::optional<WarningKind> warning_kind_from_name(std::string_view name) {
  for (const KindName& entry : kKindNames) {
    if (entry.name == name) return entry.kind;
  }
  return std::nullopt;
}

uint64_t TextWarnings::total() const {
  uint64_t sum = 0;
  for (uint64_t count : counts) sum += count;
  return sum;
}

void TextWarnings::add(TextWarning warning) {
  ++counts[static_cast<std::size_t>(warning.kind)];
  list.push_back(std::move(warning));
}

std::string describe(const TextWarnings& warnings) {
  const uint64_t total = warnings.total();
  std::string text =
      total == 0 ? "no warnings" : std::to_string(total) + (total == 1 ? " warning" : " warnings");
  std::string parts;
  for (const KindName& entry : kKindNames) {
    const uint64_t count = warnings.counts[static_cast<std::size_t>(entry.kind)];
    if (count == 0) continue;
    if (!parts.empty()) parts += ", ";
    parts += std::to_string(count) + " " + std::string(count == 1 ? entry.singular : entry.plural);
  }
  if (!parts.empty()) text += " (" + parts + ")";
  if (warnings.allowed > 0) text += ", " + std::to_string(warnings.allowed) + " allowed";
  return text;
}

std::vector<std::string> unbalanced_markup(std::string_view body) {
  std::vector<std::string> problems;
  for (const char marker : {'@', '$', '%'}) {
    if (std::count(body.begin(), body.end(), marker) % 2 != 0) {
      problems.push_back(std::string("an odd number of '") + marker + "'");
    }
  }
  std::size_t lone = 0;
  scan_hashes(
      body, [](std::string_view) {}, [&lone] { ++lone; });
  if (lone > 0) problems.push_back("a '#' without a partner on its line");
  for (std::size_t k = 0; k + 1 < body.size(); ++k) {
    if ((body[k] == '^' || body[k] == '_') && body[k + 1] == '{' &&
        body.find('}', k + 2) == std::string_view::npos) {
      problems.push_back(std::string("'") + body[k] + "{' without its '}'");
      break;
    }
  }
  return problems;
}

std::vector<std::string> marked_abbreviations(std::string_view body) {
  std::vector<std::string> found;
  scan_hashes(
      body,
      [&found](std::string_view text) {
        if (std::find(found.begin(), found.end(), text) == found.end()) found.emplace_back(text);
      },
      [] {});
  return found;
}

std::optional<std::string> unmatchable_character(std::string_view form) {
  Utf8Reader reader(form);
  while (!reader.at_end()) {
    const char32_t cp = reader.next();
    if (is_word_character(cp)) continue;
    switch (cp) {
      case U' ':
        return "a blank";
      case U'\t':
        return "a tab";
      case U'-':
        return "a hyphen";
      case U'\'':
        return "an apostrophe";
      default: {
        char code[16];
        std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(cp));
        std::string shown;
        utf8_encode_code_point(cp, shown);
        return "'" + shown + "' (" + code + ")";
      }
    }
  }
  return std::nullopt;
}

}  // namespace orzu::builder
