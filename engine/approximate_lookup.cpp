// The approximate headword look-up: forms within one edit of the query,
// diacritics ignored, through the trigram index when it can serve (ranked
// from its posting lists where the builder wrote them,
// trigram_posting_search.h, else by FTS5), through the neighbour table for a
// short query (neighbour_search.cpp), else by a scan of every form with the
// SQL function `similar`.
#include <stdexcept>
#include <string>
#include <string_view>

#include "database/statement.h"
#include "engine/search_engine.h"
#include "engine/similar_scan_statement.h"
#include "engine/trigram_expression.h"
#include "engine/trigram_posting_search.h"
#include "text/edit_distance.h"
#include "text/letters.h"
#include "text/neighbour_keys.h"
#include "text/utf8.h"

namespace orzu {
namespace {

// Under this many bytes the trigrams of a query select too little, and the
// scan is used even when the index exists (or the neighbour table in its
// place).
constexpr std::size_t kTrigramMinimumBytes = 5;
static_assert(kNeighbourQueryMaxBytes + 1 == kTrigramMinimumBytes);

// Past this many bytes a query is far longer than any word, and both ways
// become very slow for nothing: FTS5 parses an expression of n trigrams in
// time growing with n squared (100 000 letters took 20 s), and `similar` costs
// the query's length for every row. Such a query first asks whether any form
// is long enough to lie within one edit of it.
constexpr std::size_t kLongQueryBytes = 64;

// A form within one edit of the query has at least its code points less one,
// and a form has at least as many bytes as code points.
int64_t shortest_possible_form_bytes(std::string_view folded_text) {
  return static_cast<int64_t>(utf8_decode(folded_text).size()) - 1;
}

// False only when the table surely holds no form long enough to match. A
// check that cannot run says nothing, and the look-up goes on as usual.
bool may_hold_a_match(sqlite3* connection, std::string_view table, std::string_view folded_text) {
  if (folded_text.size() <= kLongQueryBytes) return true;
  try {
    StatementHandle statement =
        prepare_statement(connection, "select 1 from " + std::string(table) +
                                          " where octet_length(inflection) >= ? limit 1");
    statement.bind_int64(1, shortest_possible_form_bytes(folded_text));
    if (statement.step() == StatementHandle::Step::done) return false;
  } catch (const std::runtime_error&) {
  }
  return true;
}

// Whether the trigram table can be read at all. An empty table still counts
// as usable: only a failure to read it rules the index out.
bool trigram_table_usable(sqlite3* connection) {
  try {
    StatementHandle probe = prepare_statement(connection, "select 1 from lexem_trigram limit 1");
    return probe.step() != StatementHandle::Step::failed;
  } catch (const std::runtime_error&) {
    return false;
  }
}

}  // namespace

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

LexemeMatches SearchEngine::lookup_similar(std::string_view text) {
  const std::string folded = fold_all_diacritics(text);
  if (folded.size() >= kTrigramMinimumBytes) {
    // Probed once, for the rest of this engine's life.
    if (trigram_state_ == -1) trigram_state_ = trigram_table_usable(connection_) ? 1 : 0;
    if (trigram_state_ == 1) {
      if (auto matches = trigram_search(folded, text)) return std::move(*matches);
    }
  } else if (auto matches = neighbour_search(folded, text)) {
    return std::move(*matches);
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
  LexemeMatches matches;
  if (!may_hold_a_match(connection_, "lexem_trigram", folded_text)) return matches;
  if (auto ranked = trigram_posting_search(connection_, folded_text, query)) return ranked;
  statement.bind_text(1, trigram_expression(folded_text));
  while (statement.step_row()) {
    if (edit_distance(statement.column_view(2), folded_text) < 2) {
      matches.push_back(LexemeMatch{statement.column_int64(0), std::string(query)});
    }
  }
  // An index that compiles but cannot run the match (say, one built without
  // positions) must not pass for one that found nothing.
  if (statement.last_result() != SQLITE_DONE) return std::nullopt;
  return matches;
}

LexemeMatches SearchEngine::similar_scan(const std::string& folded_text, std::string_view query) {
  StatementHandle statement = prepare_statement(connection_, kSimilarScanStatement);
  LexemeMatches matches;
  if (!may_hold_a_match(connection_, "lexem", folded_text)) return matches;
  statement.bind_text(1, folded_text);
  while (statement.step_row()) {
    matches.push_back(LexemeMatch{statement.column_int64(0), std::string(query)});
  }
  return matches;
}

}  // namespace orzu
