// write_trigram_postings: the optional posting lists through which the
// approximate look-up ranks the rows of `lexem_trigram` itself, with FTS5's
// own bm25, instead of asking FTS5 to rank every row that shares a trigram.
//
// Tables written into an open dictionary database, from the FTS5 index of
// `lexem_trigram` as it stands (read through fts5vocab, so the trigrams are
// exactly those FTS5 stored):
//   lexem_trigram_posting(trigram, max_frequency, min_length, postings):
//     one row per trigram of the index. `postings` holds one 8-byte entry per
//     row of `lexem_trigram` holding the trigram, in rowid order:
//       bytes 0-3  the rowid, unsigned, little-endian;
//       bytes 4-5  how often the trigram occurs in that row;
//       bytes 6-7  the row's length in trigrams (what bm25 calls D).
//     `max_frequency` and `min_length` are the largest frequency and the
//     smallest length among them, the bounds of the trigram's best score.
//   lexem_trigram_posting_valid(format, row_count, token_count, structure):
//     one row: the layout (kTrigramPostingsFormat), the index's row count and
//     trigram total (bm25's N and its average length), and a copy of the
//     index's structure record, which FTS5 rewrites on every change to the
//     table. FTS5 tables take no triggers; a reader compares that record
//     with the current one instead, and uses the lists only while they agree.
// Replaces tables of those names that already exist; writes nothing (and
// returns 0) when `lexem_trigram` is absent, or when a rowid, a frequency or
// a length does not fit its field. Runs in the caller's transaction, if any.
// Returns the number of entries written; throws std::runtime_error (with
// SQLite's message) when SQL fails. One thread.
#pragma once

#include <sqlite3.h>

#include <cstdint>

namespace orzu::builder {

inline constexpr int64_t kTrigramPostingsFormat = 1;
inline constexpr int kTrigramPostingEntryBytes = 8;

uint64_t write_trigram_postings(sqlite3* connection);

}  // namespace orzu::builder
