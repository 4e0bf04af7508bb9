// write_neighbour_table: the optional table through which the approximate
// look-up finds the forms near a short query without scanning every form.
//
// Tables written into an open dictionary database, from its `lexem` rows:
//   lexem_neighbour(neighbour_key, inflection), WITHOUT ROWID, primary key
//     (neighbour_key, inflection): for every distinct `inflection` of at
//     most kNeighbourFormMaxCodePoints code points, one row per key of
//     neighbour_keys (text/neighbour_keys.h). A query of at most
//     kNeighbourQueryMaxBytes bytes finds every form within one edit of it
//     among the rows of its own keys.
//   lexem_neighbour_valid: one row while lexem_neighbour matches `lexem`.
//     Triggers on `lexem` delete it on any insert, update or delete, so that a
//     dictionary changed in place later (by any program) falls back to the
//     scan instead of answering from stale keys.
// Replaces tables of those names that already exist. Runs in the caller's
// transaction, if any. Returns the number of keys written; throws
// std::runtime_error (with SQLite's message) when SQL fails. One thread.
#pragma once

#include <sqlite3.h>

#include <cstdint>

namespace orzu::builder {

uint64_t write_neighbour_table(sqlite3* connection);

}  // namespace orzu::builder
