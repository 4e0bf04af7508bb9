// Warnings about a dictionary text: what the builder accepts but a
// maintainer would want to know, as a linter reports it.
//
// parse_dictionary_text (dictionary_text.h) fills a TextWarnings with one
// TextWarning per finding, each message written as "file:line: warning: ...".
// The kinds, and what the builder does about each (data/README.md explains
// the choices for maintainers):
//   - duplicate_form: two forms of one lexeme that become the same row of
//     `lexem` once brought to the stored spelling (case, cedilla or comma
//     below). Repaired: the repeat is dropped.
//   - unmatchable_form: a form holding a character that a look-up never
//     sends (a blank, a hyphen, an apostrophe...), so no headword search can
//     find it and no word of a body can equal it. Kept as written.
//   - headword_not_a_form: the headword, brought to the stored spelling, is
//     not among the lexeme's forms. Kept as written.
//   - unlisted_abbreviation: a body marks '#abbrev.#' that its source's
//     table does not list, so it cannot expand. Kept as written.
//   - unbalanced_markup: a body with an odd number of '@', '$' or '%', a '#'
//     without a partner on its line, or a '^{' or '_{' without its '}'. Kept
//     as written; the formatter drops the stray markers.
//
// A record may allow kinds of warning that are intended (the demo dictionary
// uses an unlisted abbreviation on purpose): a comment line
//   # orzu-build: allow unlisted-abbreviation, duplicate-form
// allows the named kinds for the next record only. Allowed findings are
// counted apart and not listed.
//
// Pure functions on values; safe on any thread.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orzu::builder {

enum class WarningKind {
  duplicate_form,
  unmatchable_form,
  headword_not_a_form,
  unlisted_abbreviation,
  unbalanced_markup,
};
inline constexpr std::size_t kWarningKindCount = 5;

// The name used in "allow" comments and in messages: "duplicate-form", ...
std::string_view warning_kind_name(WarningKind kind);
std::optional<WarningKind> warning_kind_from_name(std::string_view name);

struct TextWarning {
  WarningKind kind;
  std::string message;    // "file:line: warning: what"
  std::size_t input = 0;  // which input, counted from 0
  std::size_t line = 0;
};

struct TextWarnings {
  std::vector<TextWarning> list;  // in the order of the inputs and their lines
  std::array<uint64_t, kWarningKindCount> counts{};
  uint64_t allowed = 0;  // findings that an "allow" comment silenced

  uint64_t total() const;
  void add(TextWarning warning);
};

// "no warnings", or "3 warnings (2 duplicate forms, 1 unlisted abbreviation)",
// with ", N allowed" when some were allowed.
std::string describe(const TextWarnings& warnings);

// The problems of a body's markup, each as a short text ("an odd number of
// '$'"); empty when the markup is balanced.
std::vector<std::string> unbalanced_markup(std::string_view body);

// The abbreviations that a body marks, '#' to '#' on one line, in order, each
// once.
std::vector<std::string> marked_abbreviations(std::string_view body);

// The first character of a form that no look-up can send, named for a
// message ("a blank", "a hyphen", "'/' (U+002F)"), or nothing when every
// character is a word character.
std::optional<std::string> unmatchable_character(std::string_view form);

}  // namespace orzu::builder
