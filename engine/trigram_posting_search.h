// trigram_posting_search: the approximate look-up's trigram statement
//   select lex_id, lexem, inflection from lexem_trigram
//   where inflection match <trigram_expression(text)>
//   order by bm25(lexem_trigram) limit 1000
// followed by its filter (the forms within one edit of the text), answered
// from the builder's posting lists (trigram_posting_lists.h) and ranked by
// rank_trigram_rows: the same lexemes in the same order, without FTS5
// ranking every row that shares a trigram.
//
// Only the rows that can lie within one edit are read back: a form one edit
// from a text of n characters keeps at least n - 5 of its n - 2 trigrams (an
// edit touches at most three) and has at most n + 1 characters, so at most
// n - 1 trigrams. That bounds its score from below, and the ranking may leave
// out every row scoring less, since those rank after all the answers anyway.
//
// Answers nothing (the caller runs the statement) when the lists are missing
// or no longer match the index, when the arithmetic cannot be FTS5's, when
// the text holds a byte the trigram tokenizer might change (anything but
// printable ASCII other than capitals and the double quote, which the
// expression would escape), when its trigrams' lists hold more than a few
// million entries together (no word's do: that bounds the memory taken), or
// when a statement fails. REQUIRES: the text has at least three bytes.
// Borrowed connection; one thread.
#pragma once

#include <sqlite3.h>

#include <optional>
#include <string>
#include <string_view>

#include "engine/results.h"

namespace orzu {

std::optional<LexemeMatches> trigram_posting_search(sqlite3* connection,
                                                    const std::string& folded_text,
                                                    std::string_view query);

}  // namespace orzu
