// The closed sets the headword look-ups choose from, as types, so that a
// misspelt kind or column does not compile.
//
//   HeadwordKind   how a text names headwords: simple (equal), wildcards
//                  (* and ?), regex (a regular expression), similar (one
//                  edit away);
//   FormColumn     which forms of lexem are compared: inflection_dia (with
//                  diacritics) or inflection (without).
// (The query-match option words are decoded in engine/option_sets.h.)
// Pure functions; header-only.
#pragma once

#include <string_view>

namespace orzu {

enum class HeadwordKind { simple, wildcards, regex, similar };

enum class FormColumn { with_diacritics, without_diacritics };

// The column's name in the dictionary schema.
constexpr std::string_view column_name(FormColumn column) {
  return column == FormColumn::with_diacritics ? "inflection_dia" : "inflection";
}

}  // namespace orzu
