#include "engine/trigram_ranking.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>

namespace orzu {
namespace {

// FTS5's bm25 constants.
constexpr double kK1 = 1.2;
constexpr double kB = 0.75;

// Every bound is raised by this share of itself: many orders of magnitude
// above the rounding of a sum of a few dozen terms, so a row is never pruned
// whose exact score could still enter.
constexpr double kBoundMargin = 1e-9;

// One distinct trigram of the query, with what the walk keeps about it.
struct Term {
  const TrigramPostingList* list;
  double idf;
  int32_t phrases;  // how many phrases of the query name it
  double bound;     // the most it adds to any row's score, with the margin
  std::size_t cursor = 0;
  uint16_t frequency_here = 0;  // in the row being scored, 0 when absent

  bool exhausted() const { return cursor >= list->postings.size(); }
  const TrigramPosting& current() const { return list->postings[cursor]; }

  // Moves the cursor to the first row at or after `rowid` (galloping).
  void seek(uint32_t rowid) {
    const std::vector<TrigramPosting>& postings = list->postings;
    if (exhausted() || postings[cursor].rowid >= rowid) return;
    std::size_t low = cursor;
    std::size_t step = 1;
    std::size_t high = cursor + 1;
    while (high < postings.size() && postings[high].rowid < rowid) {
      low = high;
      step *= 2;
      high = cursor + step;
    }
    high = std::min(high, postings.size());
    cursor = static_cast<std::size_t>(
        std::lower_bound(
            postings.begin() + static_cast<std::ptrdiff_t>(low) + 1,
            postings.begin() + static_cast<std::ptrdiff_t>(high), rowid,
            [](const TrigramPosting& posting, uint32_t value) { return posting.rowid < value; }) -
        postings.begin());
  }
};

// The statement's order: the higher score first, then the lower rowid.
bool ranks_before(const RankedTrigramRow& a, const RankedTrigramRow& b) {
  if (a.score != b.score) return a.score > b.score;
  return a.rowid < b.rowid;
}

// The best `limit` rows offered so far that score at least `floor`. Rows are
// offered in rowid order, so a newcomer that only ties the worst kept row
// ranks after it and stays out.
class BestRows {
 public:
  BestRows(std::size_t limit, double floor) : limit_(limit), floor_(floor) {}

  // Whether a row scoring at most `bound` could still be kept.
  bool could_enter(double bound) const {
    if (bound < floor_) return false;
    return rows_.size() < limit_ || bound > rows_.front().score;
  }

  // True when the row was kept (and the bar may have risen).
  bool offer(const RankedTrigramRow& row) {
    if (limit_ == 0 || !could_enter(row.score)) return false;
    rows_.push_back(row);
    std::push_heap(rows_.begin(), rows_.end(), ranks_before);
    if (rows_.size() > limit_) {
      std::pop_heap(rows_.begin(), rows_.end(), ranks_before);
      rows_.pop_back();
    }
    return true;
  }

  std::vector<RankedTrigramRow> sorted() && {
    std::sort(rows_.begin(), rows_.end(), ranks_before);
    return std::move(rows_);
  }

 private:
  std::size_t limit_;
  double floor_;
  std::vector<RankedTrigramRow> rows_;  // a heap whose front is the worst kept row
};

// The walk over the distinct trigrams of one query.
class RankingWalk {
 public:
  RankingWalk(const std::vector<const TrigramPostingList*>& phrase_lists,
              const TrigramIndexTotals& totals, std::size_t limit, double floor)
      : best_(limit, floor),
        average_length_(static_cast<double>(totals.token_count) /
                        static_cast<double>(totals.row_count)) {
    std::unordered_map<const TrigramPostingList*, std::size_t> term_of_list;
    for (const TrigramPostingList* list : phrase_lists) {
      auto [found, added] = term_of_list.emplace(list, terms_.size());
      if (added) {
        terms_.push_back(
            Term{list, bm25_idf(totals, static_cast<int64_t>(list->postings.size())), 0, 0.0});
      }
      ++terms_[found->second].phrases;
    }
    for (Term& term : terms_) {
      const double best_part =
          bm25_term(term.idf, term.list->max_frequency, term.list->min_length, average_length_);
      term.bound = term.phrases * best_part * (1 + kBoundMargin);
    }
    // The walk orders the terms by bound; each phrase keeps its term.
    std::vector<std::size_t> order(terms_.size());
    for (std::size_t k = 0; k < order.size(); ++k) order[k] = k;
    std::sort(order.begin(), order.end(),
              [&](std::size_t a, std::size_t b) { return terms_[a].bound < terms_[b].bound; });
    std::vector<std::size_t> position(terms_.size());
    std::vector<Term> sorted_terms;
    for (std::size_t k = 0; k < order.size(); ++k) {
      position[order[k]] = k;
      sorted_terms.push_back(terms_[order[k]]);
    }
    terms_ = std::move(sorted_terms);
    for (const TrigramPostingList* list : phrase_lists) {
      phrase_terms_.push_back(position[term_of_list[list]]);
    }
    bounds_below_.assign(terms_.size() + 1, 0.0);
    for (std::size_t k = 0; k < terms_.size(); ++k) {
      bounds_below_[k + 1] = bounds_below_[k] + terms_[k].bound;
    }
  }

  std::vector<RankedTrigramRow> run() && {
    update_essential();
    while (essential_ < terms_.size()) {
      const uint32_t rowid = next_rowid();
      if (rowid == kNoRow) break;
      score_row(rowid);
    }
    return std::move(best_).sorted();
  }

 private:
  static constexpr uint32_t kNoRow = std::numeric_limits<uint32_t>::max();

  // The terms below `essential_` cannot lift a row into the best rows by
  // themselves: only the rows of the others are visited.
  void update_essential() {
    while (essential_ < terms_.size() && !best_.could_enter(bounds_below_[essential_ + 1])) {
      ++essential_;
    }
  }

  uint32_t next_rowid() const {
    uint32_t rowid = kNoRow;
    for (std::size_t k = essential_; k < terms_.size(); ++k) {
      if (!terms_[k].exhausted()) rowid = std::min(rowid, terms_[k].current().rowid);
    }
    return rowid;
  }

  double part(const Term& term, uint16_t frequency, uint16_t length) const {
    return term.phrases * bm25_term(term.idf, frequency, length, average_length_) *
           (1 + kBoundMargin);
  }

  void score_row(uint32_t rowid) {
    uint16_t length = 0;
    double bound = bounds_below_[essential_];
    for (std::size_t k = essential_; k < terms_.size(); ++k) {
      Term& term = terms_[k];
      term.frequency_here = 0;
      if (term.exhausted() || term.current().rowid != rowid) continue;
      term.frequency_here = term.current().frequency;
      length = term.current().length;
      bound += part(term, term.frequency_here, length);
      ++term.cursor;
    }
    if (!best_.could_enter(bound)) return;
    for (std::size_t k = essential_; k-- > 0;) {
      Term& term = terms_[k];
      bound -= term.bound;
      term.frequency_here = 0;
      term.seek(rowid);
      if (!term.exhausted() && term.current().rowid == rowid) {
        term.frequency_here = term.current().frequency;
        length = term.current().length;
        bound += part(term, term.frequency_here, length);
      }
      if (!best_.could_enter(bound)) return;
    }
    RankedTrigramRow row{rowid, 0.0, 0, length};
    for (std::size_t term_index : phrase_terms_) {
      const Term& term = terms_[term_index];
      if (term.frequency_here == 0) continue;  // FTS5 adds an exact zero
      row.score += bm25_term(term.idf, term.frequency_here, length, average_length_);
      ++row.matched_phrases;
    }
    if (best_.offer(row)) update_essential();
  }

  BestRows best_;
  double average_length_;
  std::vector<Term> terms_;                // by bound, ascending
  std::vector<std::size_t> phrase_terms_;  // each phrase's index in terms_
  std::vector<double> bounds_below_;       // [k]: the bounds of terms_[0..k) added up
  std::size_t essential_ = 0;
};

}  // namespace

double bm25_idf(const TrigramIndexTotals& totals, int64_t hits) {
  // As FTS5 writes it: the integers subtracted first, then made doubles.
  double idf = std::log((static_cast<double>(totals.row_count - hits) + 0.5) /
                        (static_cast<double>(hits) + 0.5));
  if (idf <= 0.0) idf = 1e-6;
  return idf;
}

double bm25_term(double idf, double frequency, double length, double average_length) {
  return idf *
         ((frequency * (kK1 + 1.0)) / (frequency + kK1 * (1 - kB + kB * length / average_length)));
}

std::vector<RankedTrigramRow> rank_trigram_rows(
    const std::vector<const TrigramPostingList*>& phrase_lists, const TrigramIndexTotals& totals,
    std::size_t limit, double score_floor) {
  if (totals.row_count <= 0 || limit == 0) return {};
  return RankingWalk(phrase_lists, totals, limit, score_floor).run();
}

}  // namespace orzu
