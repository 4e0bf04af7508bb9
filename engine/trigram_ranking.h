// rank_trigram_rows: the best rows of the trigram index for a disjunction of
// trigrams, ranked by FTS5's bm25 exactly as the statement
//   select ... from lexem_trigram where inflection match '"t1" OR "t2" ...'
//   order by bm25(lexem_trigram) limit L
// ranks them, computed from the builder's posting lists without scoring
// every row that shares a trigram.
//
// The score is FTS5's own computation, step for step in double arithmetic
// (k1 = 1.2, b = 0.75): for each phrase i of the query, in order,
//   score += idf_i * (f_i * (k1 + 1)) / (f_i + k1 * (1 - b + b * D / avgdl))
// with f_i the trigram's frequency in the row, D the row's length in
// trigrams, avgdl the total length over the row count, and
// idf_i = log((N - n_i + 0.5) / (n_i + 0.5)), raised to 1e-6 where it is not
// positive (N rows, n_i of them holding the trigram). A repeated trigram is
// a phrase of its own each time and counts each time. The statement's order
// is the score, best first, then the rowid ascending among equal scores (the
// order in which FTS5 delivers the rows), and the limit keeps the first L.
//
// The walk visits the rows in rowid order over the lists that can still
// lift a row into the best L (MaxScore): a list whose best contribution,
// added to those of the lists below it, cannot beat the L-th score so far
// is only probed for the rows the others bring. `score_floor` lets the
// caller say that rows scoring below it do not interest it: they may be
// left out of the answer (rows at or above it never are), which prunes
// more. The bounds carry a margin far above the rounding of the sums, so the
// rows kept and their order are the statement's.
//
// REQUIRES: phrase_lists[i] is the list of phrase i's trigram (the same list
// for a repeated trigram), and the totals are those of the index the lists
// were read from. Pure; safe on any thread for distinct arguments. Needs
// double arithmetic without excess precision (FLT_EVAL_METHOD 0), which
// trigram_ranking_is_exact() tells; the caller uses FTS5 itself otherwise.
#pragma once

#include <cfloat>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/trigram_posting_lists.h"

namespace orzu {

struct RankedTrigramRow {
  uint32_t rowid;
  double score;             // bm25 as FTS5 returns it, negated: higher is better
  int32_t matched_phrases;  // phrases of the query the row holds
  uint16_t length;          // the row's length in trigrams
};

std::vector<RankedTrigramRow> rank_trigram_rows(
    const std::vector<const TrigramPostingList*>& phrase_lists, const TrigramIndexTotals& totals,
    std::size_t limit, double score_floor);

// bm25's inverse document frequency of a phrase that `hits` of the rows hold.
double bm25_idf(const TrigramIndexTotals& totals, int64_t hits);
// One phrase's part of a row's score.
double bm25_term(double idf, double frequency, double length, double average_length);

// x87 arithmetic (a 32-bit build without SSE2) keeps intermediate results
// in extended precision, so its sums need not be FTS5's to the last bit.
constexpr bool trigram_ranking_is_exact() { return FLT_EVAL_METHOD == 0; }

}  // namespace orzu
