// A writer of another process against one busy object: while `threads`
// threads make exact hits on one shared object, a child process (this same
// program, started with --writer-probe) commits a small change to the file
// `commits` times, 4 ms apart, each with a busy timeout of 10 s, as an
// updater would. The figures: how many commits failed, the latency of a
// commit (begin to commit returned; median, 99th percentile, largest), and
// the readers' calls per second meanwhile.
//
// The change is net nothing (one user row added and removed in the same
// transaction), so the file's content stays as it was, but each commit is
// a real one: SQLite's change counter moves and every reader sees a new
// state of the file. Linux only. Throws std::runtime_error when the child
// cannot run.
#pragma once

#include <string>
#include <vector>

namespace orzu::bench {

struct WriterFigures {
  int commits = 0;
  int failures = 0;
  double median_seconds = 0;
  double p99_seconds = 0;
  double max_seconds = 0;
  double reader_calls_per_second = 0;
};

WriterFigures measure_writer_against_readers(const std::string& program,
                                             const std::string& database,
                                             const std::vector<std::string>& texts, int threads,
                                             int commits);

// In the child: the work of --writer-probe; prints the figures on standard
// output. Returns the exit status.
int run_writer_probe(const std::string& database, int commits);

}  // namespace orzu::bench
