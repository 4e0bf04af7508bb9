// TrigramPostingLists: reads the posting lists that the dictionary builder
// writes beside the trigram index (tools/dictionary_builder/trigram_postings.h:
// the tables lexem_trigram_posting and lexem_trigram_posting_valid).
//
// open() answers nothing unless the lists can stand for the index: the
// validity row is there, of the layout this reader knows, and the copy of
// the index's structure record it holds equals the index's current one (FTS5
// rewrites that record on every change, so an index changed in place after
// the build no longer agrees, and the caller asks FTS5 itself). A failing
// statement also answers nothing. list() copies one trigram's entries out of
// the file; a trigram that the index does not hold has the empty list.
//
// Borrowed connection; one thread at a time. Throws std::runtime_error only
// where the statement helper does (database/statement.h), which callers treat
// as "cannot serve".
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace orzu {

// One row holding a trigram: its rowid in lexem_trigram, how often the
// trigram occurs in it, and its length in trigrams.
struct TrigramPosting {
  uint32_t rowid;
  uint16_t frequency;
  uint16_t length;
};

struct TrigramPostingList {
  std::vector<TrigramPosting> postings;  // by rowid, ascending
  uint32_t max_frequency = 0;
  uint32_t min_length = 0;
};

// The index-wide figures of bm25: the rows of lexem_trigram and the total of
// their lengths.
struct TrigramIndexTotals {
  int64_t row_count = 0;
  int64_t token_count = 0;
};

class TrigramPostingLists {
 public:
  static std::optional<TrigramPostingLists> open(sqlite3* connection);

  const TrigramIndexTotals& totals() const { return totals_; }
  // Nothing when the read fails.
  std::optional<TrigramPostingList> list(std::string_view trigram) const;

 private:
  TrigramPostingLists(sqlite3* connection, TrigramIndexTotals totals)
      : connection_(connection), totals_(totals) {}

  sqlite3* connection_;
  TrigramIndexTotals totals_;
};

}  // namespace orzu
