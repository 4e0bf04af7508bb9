#include "engine/trigram_posting_search.h"

#include <algorithm>
#include <map>
#include <stdexcept>
#include <vector>

#include "database/statement.h"
#include "engine/trigram_posting_lists.h"
#include "engine/trigram_ranking.h"
#include "text/edit_distance.h"

namespace orzu {
namespace {

// The statement's limit.
constexpr std::size_t kRankedRows = 1000;

// Past this many entries loaded (32 MB: a text of many distinct common
// trigrams, which no word is) the statement answers instead, so that the
// host's memory stays bounded.
constexpr std::size_t kMostEntriesLoaded = 4'000'000;

// Bytes that the trigram tokenizer keeps as they are and that a quoted
// phrase of the expression holds literally.
bool tokenizer_keeps(char byte) {
  return byte >= '!' && byte <= '~' && byte != '"' && !(byte >= 'A' && byte <= 'Z');
}

// The lowest score a row within one edit of the text can have, a little
// lower for the rounding: the `kept` least rare trigrams of the text, each
// once, in a row of the greatest length such a row can have.
double lowest_answer_score(const std::vector<const TrigramPostingList*>& phrase_lists,
                           const TrigramIndexTotals& totals, std::size_t characters) {
  if (characters <= 5) return 0.0;
  const std::size_t kept = characters - 5;
  std::vector<double> idfs;
  for (const TrigramPostingList* list : phrase_lists) {
    idfs.push_back(bm25_idf(totals, static_cast<int64_t>(list->postings.size())));
  }
  std::sort(idfs.begin(), idfs.end());
  double least = 0.0;
  for (std::size_t k = 0; k < kept; ++k) least += idfs[k];
  const double average_length =
      static_cast<double>(totals.token_count) / static_cast<double>(totals.row_count);
  return bm25_term(least, 1, static_cast<double>(characters - 1), average_length) * (1 - 1e-9);
}

}  // namespace

std::optional<LexemeMatches> trigram_posting_search(sqlite3* connection,
                                                    const std::string& folded_text,
                                                    std::string_view query) {
  if (!trigram_ranking_is_exact()) return std::nullopt;
  if (!std::all_of(folded_text.begin(), folded_text.end(), tokenizer_keeps)) return std::nullopt;
  try {
    const std::optional<TrigramPostingLists> index = TrigramPostingLists::open(connection);
    if (!index || index->totals().row_count <= 0) return std::nullopt;
    std::map<std::string_view, TrigramPostingList> lists;
    std::vector<const TrigramPostingList*> phrase_lists;
    std::size_t entries_loaded = 0;
    const std::string_view text = folded_text;
    for (std::size_t i = 0; i + 3 <= text.size(); ++i) {
      const std::string_view trigram = text.substr(i, 3);
      auto found = lists.find(trigram);
      if (found == lists.end()) {
        std::optional<TrigramPostingList> list = index->list(trigram);
        if (!list) return std::nullopt;
        entries_loaded += list->postings.size();
        if (entries_loaded > kMostEntriesLoaded) return std::nullopt;
        found = lists.emplace(trigram, std::move(*list)).first;
      }
      phrase_lists.push_back(&found->second);
    }
    const std::size_t characters = text.size();
    const std::vector<RankedTrigramRow> ranked =
        rank_trigram_rows(phrase_lists, index->totals(), kRankedRows,
                          lowest_answer_score(phrase_lists, index->totals(), characters));

    StatementHandle row = prepare_statement(
        connection, "select lex_id, inflection from lexem_trigram where rowid = ?");
    const EditDistanceQuery distance(folded_text);
    LexemeMatches matches;
    for (const RankedTrigramRow& candidate : ranked) {
      if (candidate.matched_phrases + 5 < static_cast<int32_t>(characters)) continue;
      if (std::size_t{candidate.length} + 1 > characters) continue;
      row.reset();
      row.bind_int64(1, candidate.rowid);
      if (!row.step_row()) return std::nullopt;
      if (distance.distance_to(row.column_view(1)) < 2) {
        matches.push_back(LexemeMatch{row.column_int64(0), std::string(query)});
      }
    }
    return matches;
  } catch (const std::runtime_error&) {
    return std::nullopt;
  }
}

}  // namespace orzu
