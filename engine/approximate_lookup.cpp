// The approximate headword look-up: forms within one edit of the query,
// diacritics ignored, through the trigram index when it can serve, else by a
// scan of every form with the SQL function `similar`.
#include <sqlite3.h>

#include <stdexcept>
#include <string>
#include <string_view>

#include "engine/search_engine.h"
#include "requests/statement.h"
#include "text/edit_distance.h"
#include "text/letters.h"

namespace orzu {
namespace {

// Under this many bytes the trigrams of a query select too little, and the
// scan is used even when the index exists.
constexpr std::size_t kTrigramMinimumBytes = 5;

// The FTS5 expression that asks for any trigram of the text: every run of
// three bytes as a quoted phrase (inner double quotes doubled), joined by
// " OR ". Repeats stay; a multi-byte character may be cut across trigrams.
std::string trigram_expression(std::string_view text) {
  std::string expression;
  if (text.size() >= 3) expression.reserve((text.size() - 2) * 9);
  for (std::size_t i = 0; i + 3 <= text.size(); ++i) {
    if (i > 0) expression += " OR ";
    expression.push_back('"');
    for (char byte : text.substr(i, 3)) {
      if (byte == '"') expression.push_back('"');
      expression.push_back(byte);
    }
    expression.push_back('"');
  }
  return expression;
}

std::string_view column_view(const StatementHandle& statement, int index) {
  const auto* text = sqlite3_column_text(statement.get(), index);
  if (text == nullptr) return {};
  return std::string_view(reinterpret_cast<const char*>(text),
                          static_cast<std::size_t>(sqlite3_column_bytes(statement.get(), index)));
}

}  // namespace

LexemeMatches SearchEngine::lookup_similar(std::string_view text) {
  const std::string folded = fold_all_diacritics(text);
  if (folded.size() >= kTrigramMinimumBytes) {
    if (trigram_state_ == -1) {
      // An empty table still counts as usable: only a failure to read it
      // rules the index out, for the rest of this engine's life.
      char* error = nullptr;
      const int result = sqlite3_exec(connection_, "select 1 from lexem_trigram limit 1", nullptr,
                                      nullptr, &error);
      sqlite3_free(error);
      trigram_state_ = result == SQLITE_OK ? 1 : 0;
    }
    if (trigram_state_ == 1) {
      if (auto matches = trigram_search(folded, text)) return std::move(*matches);
    }
  }
  return similar_scan(folded, text);
}

std::optional<LexemeMatches> SearchEngine::trigram_search(const std::string& folded_text,
                                                          std::string_view query) {
  StatementHandle statement;
  try {
    statement = prepare_statement(
        connection_,
        "select lex_id, lexem, inflection from lexem_trigram where inflection match ? "
        "order by bm25(lexem_trigram) limit 1000");
  } catch (const std::runtime_error&) {
    // A table of that name that is no trigram index (bm25 does not apply to
    // it): the scan answers instead.
    return std::nullopt;
  }
  statement.bind_text(1, trigram_expression(folded_text));
  LexemeMatches matches;
  while (statement.step_row()) {
    if (edit_distance(column_view(statement, 2), folded_text) < 2) {
      matches.push_back(LexemeMatch{statement.column_int64(0), std::string(query)});
    }
  }
  return matches;
}

LexemeMatches SearchEngine::similar_scan(const std::string& folded_text, std::string_view query) {
  StatementHandle statement = prepare_statement(
      connection_, "select distinct id, lexem from lexem where similar(inflection, ?) < 2");
  statement.bind_text(1, folded_text);
  LexemeMatches matches;
  while (statement.step_row()) {
    matches.push_back(LexemeMatch{statement.column_int64(0), std::string(query)});
  }
  return matches;
}

}  // namespace orzu
