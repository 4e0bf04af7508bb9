// The headword look-ups: which lexemes a text names, by equality, by a LIKE
// pattern or by a regular expression, and the choice between the forms with
// and without diacritics.
#include <cassert>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "database/statement.h"
#include "engine/prefix_range.h"
#include "engine/search_engine.h"
#include "text/ascii.h"
#include "text/letters.h"
#include "text/sql_functions.h"
#include "text/utf8.h"

namespace orzu {
namespace {

// Appends one match per row; the first step that brings no row ends the
// reading, an error included.
void append_lexemes(StatementHandle& statement, std::string_view found_text,
                    LexemeMatches& matches) {
  while (statement.step_row()) {
    matches.push_back(LexemeMatch{statement.column_int64(0), std::string(found_text)});
  }
}

// The SQL function `regex` gave up on the pattern (it needed more steps than
// its budget): the look-up of that pattern finds nothing at all, not the
// rows read before. Thrown by run_lexeme_query, caught by find_headwords.
struct PatternAbandoned {};

// Runs "select distinct id from lexem where <condition>", binding the
// texts in order.
void run_lexeme_query(sqlite3* connection, std::string_view sql,
                      std::initializer_list<std::string_view> parameters,
                      std::string_view found_text, LexemeMatches& matches) {
  StatementHandle statement = prepare_statement(connection, sql);
  int index = 1;
  for (std::string_view parameter : parameters) statement.bind_text(index++, parameter);
  append_lexemes(statement, found_text, matches);
  if (statement.last_result() == kRegexAbandoned) throw PatternAbandoned{};
}

// The statements of a look-up by equality. They are the same for every
// request, so each is written once, not per look-up.
//   the exact_match order: the headwords written as the text, then the
//   lexemes that only have it among their forms (on one column);
//   the dictionary order: every lexeme with the text among its forms.
constexpr std::string_view kHeadwordsWrittenAs =
    "select distinct id from lexem where lexem=? order by id";

struct FormStatements {
  std::string other_forms;
  std::string any_form;
};

FormStatements form_statements_of(FormColumn column) {
  const std::string col(column_name(column));
  return {"select distinct id from lexem where " + col + "=? and lexem!=? order by id",
          "select distinct id from lexem where " + col + "=?"};
}

const FormStatements& form_statements(FormColumn column) {
  static const FormStatements with_diacritics = form_statements_of(FormColumn::with_diacritics);
  static const FormStatements without_diacritics =
      form_statements_of(FormColumn::without_diacritics);
  return column == FormColumn::with_diacritics ? with_diacritics : without_diacritics;
}

std::string like_pattern(std::string_view wildcard_text) {
  std::string pattern(wildcard_text);
  for (char& byte : pattern) {
    if (byte == '*') {
      byte = '%';
    } else if (byte == '?') {
      byte = '_';
    }
  }
  return pattern;
}

}  // namespace

std::string_view letter_prefix(std::string_view text) {
  std::size_t length = 0;
  while (length < text.size() && is_ascii_letter(text[length])) ++length;
  return text.substr(0, length);
}

std::optional<std::string> prefix_upper_bound(std::string_view prefix) {
  assert(letter_prefix(prefix).size() == prefix.size());
  std::string bound(prefix);
  for (std::size_t i = bound.size(); i-- > 0;) {
    if (bound[i] == 'z') {
      bound[i] = 'a';
    } else if (bound[i] == 'Z') {
      bound[i] = 'A';
    } else {
      ++bound[i];
      return bound;
    }
  }
  return std::nullopt;
}

LexemeMatches SearchEngine::find_headwords(std::string_view text, HeadwordKind kind) {
  const QueryMatch mode = has_non_ascii(text) ? accented_query_match_ : plain_query_match_;
  try {
    if (mode == QueryMatch::original) {
      return lookup_headwords(text, FormColumn::with_diacritics, kind);
    }
    if (mode == QueryMatch::original_all) {
      LexemeMatches matches = lookup_headwords(text, FormColumn::with_diacritics, kind);
      if (!matches.empty()) return matches;
    }
    return lookup_headwords(fold_all_diacritics(text), FormColumn::without_diacritics, kind);
  } catch (const PatternAbandoned&) {
    // Abandoned as a whole: no retry without diacritics either.
    return {};
  }
}

LexemeMatches SearchEngine::lookup_headwords(std::string_view text, FormColumn column,
                                             HeadwordKind kind) {
  switch (kind) {
    case HeadwordKind::simple:
      return lookup_exact(text, column);
    case HeadwordKind::regex:
      return lookup_regex(text, column);
    case HeadwordKind::wildcards:
      return lookup_wildcards(text, column);
    case HeadwordKind::similar:
      return lookup_similar(text);
  }
  return {};
}

LexemeMatches SearchEngine::lookup_exact(std::string_view text, FormColumn column) {
  const FormStatements& statements = form_statements(column);
  LexemeMatches matches;
  if (result_order_ == ResultOrder::exact_match) {
    // Headwords written exactly as the text first, then the lexemes that
    // only have it among their forms; the two sets are disjoint.
    run_lexeme_query(connection_, kHeadwordsWrittenAs, {text}, text, matches);
    run_lexeme_query(connection_, statements.other_forms, {text, text}, text, matches);
  } else {
    run_lexeme_query(connection_, statements.any_form, {text}, text, matches);
  }
  return matches;
}

LexemeMatches SearchEngine::lookup_wildcards(std::string_view text, FormColumn column) {
  const std::string col(column_name(column));
  const std::string pattern = like_pattern(text);
  LexemeMatches matches;
  const std::string_view prefix = letter_prefix(text);
  if (!prefix.empty()) {
    if (const auto bound = prefix_upper_bound(prefix)) {
      run_lexeme_query(connection_,
                       "select distinct id from lexem where " + col + ">=? and " + col + "<? and " +
                           col + " like ?",
                       {prefix, *bound, pattern}, text, matches);
      return matches;
    }
  }
  run_lexeme_query(connection_, "select distinct id from lexem where " + col + " like ?", {pattern},
                   text, matches);
  return matches;
}

LexemeMatches SearchEngine::lookup_regex(std::string_view pattern, FormColumn column) {
  const std::string col(column_name(column));
  LexemeMatches matches;
  // Only a pattern anchored with '^' and followed by letters has a prefix
  // that every matching form must start with.
  std::string_view prefix;
  if (pattern.size() >= 2 && pattern[0] == '^' && is_ascii_letter(pattern[1])) {
    prefix = letter_prefix(pattern.substr(1));
  }
  if (!prefix.empty()) {
    if (const auto bound = prefix_upper_bound(prefix)) {
      run_lexeme_query(connection_,
                       "select distinct id from lexem where " + col + ">=? and " + col +
                           "<? and regex(" + col + ", ?)",
                       {prefix, *bound, pattern}, pattern, matches);
      return matches;
    }
  }
  run_lexeme_query(connection_, "select distinct id from lexem where regex(" + col + ", ?)",
                   {pattern}, pattern, matches);
  return matches;
}

}  // namespace orzu
