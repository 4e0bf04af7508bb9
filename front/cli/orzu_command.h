// The `orzu` command: runs one command line through the component's C
// interface (libvelmoraorzu.so), as any host of the component would, and
// decides the exit status from the outcome the component reports.
//
// One component object serves the whole run: made on the --db file when the
// command line names one (the environment is never touched), otherwise by
// the component's own rules. --source given as a short name is resolved on
// that object first (an unknown name is a usage error listing the
// dictionaries).
//
// Output, on `out`:
//   plain, one query    the answer, then a line feed;
//   plain, many queries for each query the answer and a line feed, then a
//                       NUL byte; only the NUL byte for a query that got no
//                       answer (an internal error, a line too long);
//   --json              one JSON object per query, one per line
//                       (json_records.h).
// On `err`: usage errors; the component's description of an internal error
// (alone with one query, after "orzu: FILE:LINE: " with many); lines not
// looked up and files that cannot be read, the same way. Answers are flushed
// one by one, so that another program may read each before it sends the
// next query.
//
// With many queries, the queries are the lines of the --file files in order,
// then of `in` for --stdin (or a file named "-"); see query_lines.h.
//
// The functions may be called repeatedly in one process, from one thread at
// a time per stream.
#pragma once

#include <cstdint>
#include <istream>
#include <ostream>

#include "front/cli/command_line.h"

namespace orzu::cli {

// argv[0] is the program name. Returns the exit status.
int run_orzu(int argc, const char* const* argv, std::istream& in, std::ostream& out,
             std::ostream& err);

int run_command_line(const CommandLine& command_line, std::istream& in, std::ostream& out,
                     std::ostream& err);

// The exit status of one answer: kExitFound for FOUND, kExitNotFound for
// NOTHING_FOUND and NO_TEXT, kExitDatabaseUnavailable for
// DATABASE_UNAVAILABLE.
int exit_status_for_outcome(int32_t outcome);

// The more serious of two exit statuses, in the order (least first)
// kExitFound, kExitNotFound, kExitUsage, kExitDatabaseUnavailable,
// kExitInternalError.
int more_serious_status(int first, int second);

}  // namespace orzu::cli
