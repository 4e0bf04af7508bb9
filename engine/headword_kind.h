// The closed sets the headword look-ups choose from, as types: decoded once
// from their words where the words come in (the options record, a caller's
// kind word), so that inside the engine a misspelt kind or column does not
// compile.
//
//   HeadwordKind   how a text names headwords: "simple" (equal), "wildcards"
//                  (* and ?), "regex" (a regular expression), "similar" (one
//                  edit away);
//   FormColumn     which forms of lexem are compared: inflection_dia (with
//                  diacritics) or inflection (without);
//   QueryMatch     the words of accented_query_match and plain_query_match
//                  (engine/search_options.h): "original", "original_all",
//                  "all".
// Pure functions; header-only.
#pragma once

#include <optional>
#include <string_view>

namespace orzu {

enum class HeadwordKind { simple, wildcards, regex, similar };

enum class FormColumn { with_diacritics, without_diacritics };

enum class QueryMatch { original, original_all, all };

// The kind a word names; nothing for any other word.
constexpr std::optional<HeadwordKind> headword_kind_of(std::string_view word) {
  if (word == "simple") return HeadwordKind::simple;
  if (word == "wildcards") return HeadwordKind::wildcards;
  if (word == "regex") return HeadwordKind::regex;
  if (word == "similar") return HeadwordKind::similar;
  return std::nullopt;
}

// The column's name in the dictionary schema.
constexpr std::string_view column_name(FormColumn column) {
  return column == FormColumn::with_diacritics ? "inflection_dia" : "inflection";
}

// REQUIRES: word is one of kQueryMatchWords (as normalize_options leaves it);
// any other reads as "all".
constexpr QueryMatch query_match_of(std::string_view word) {
  if (word == "original") return QueryMatch::original;
  if (word == "original_all") return QueryMatch::original_all;
  return QueryMatch::all;
}

}  // namespace orzu
