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
//   lexem_neighbour_valid(schema_version, lexem_max_rowid): one row while
//     lexem_neighbour matches `lexem`, saying what it was built against:
//     the database's schema version and the largest rowid of `lexem` at
//     that moment. Triggers on `lexem` delete it on any insert, update or
//     delete, so that a dictionary changed in place later (by any program)
//     falls back to the scan instead of answering from stale keys; and the
//     reader trusts the row only while both figures still hold, so a change
//     that also removes the triggers (any schema change: a table rebuilt
//     the documented way, a DROP TRIGGER) or slips past them sends the
//     look-up to the scan too. (The largest rowid, not the row count: it is
//     found in a few page reads, where counting reads the whole table.)
// Replaces tables of those names that already exist. Runs in the caller's
// transaction, if any. Returns the number of keys written; throws
// std::runtime_error (with SQLite's message) when SQL fails. One thread.
//
// stamp_neighbour_table writes the validity row anew for the database as it
// is now: for a builder whose later steps change the schema without
// touching `lexem` (ANALYZE creating its table, VACUUM), as its last step.
#pragma once

#include <sqlite3.h>

#include <cstdint>

namespace orzu::builder {

uint64_t write_neighbour_table(sqlite3* connection);

void stamp_neighbour_table(sqlite3* connection);

}  // namespace orzu::builder
