// Memory of component objects: how much resident memory 1, 2, 4 or 8 objects
// hold after a mixed workload, and one object driven from many threads; and
// the first request of a process on a file the system has not cached.
//
// Each measurement runs in a child process of its own (this same program,
// started with --memory-probe or --cold-probe), so that nothing the
// benchmark itself holds (its floor connections, their page caches) is
// counted. The memory child creates the objects, runs the whole workload on
// each in turn, from one thread or from several at once (so that the object
// opens a connection per thread), gives the heap's free memory back to the
// system (malloc_trim, so that the transient answers of the big requests do
// not count) and reads its own resident memory from /proc/self/status:
//   RssAnon  private (anonymous) memory: the page cache the process shares
//            for the file, each connection's own small cache, compiled
//            statements, schema, and the process itself;
//   RssFile  file pages mapped into the process (the program and its
//            libraries: the component maps nothing of the dictionary).
// The same is read once before the first object is created, for the base.
//
// The cold child first asks the system to drop the file's pages from its
// cache (posix_fadvise DONTNEED: only pages that no process maps go, so it
// runs before the benchmark maps the file), then times creating an object
// and its first exact hit, and reports the bytes it read (/proc/self/io).
// Linux only. Throws std::runtime_error when the child cannot run.
#pragma once

#include <string>
#include <vector>

#include "bench/component_client.h"

namespace orzu::bench {

struct WorkloadCall {
  std::string text;
  SearchSwitches switches;
  bool dictionaries = false;  // get_dictionaries instead of search
};

struct MemoryFigures {
  long base_anon_kib = 0;
  long base_file_kib = 0;
  long anon_kib = 0;
  long file_kib = 0;
};

// In the parent: starts `program` (this benchmark) on the database for the
// given number of objects, each driven from `threads` threads at once, and
// reads what the child reports.
MemoryFigures measure_memory_in_child(const std::string& program, const std::string& database,
                                      const std::vector<WorkloadCall>& workload, int objects,
                                      int threads = 1);

// In the child: the work of --memory-probe; prints the figures on standard
// output. Returns the exit status.
int run_memory_probe(const std::string& database, const std::string& workload_file, int objects,
                     int threads);

struct ColdFigures {
  double seconds = 0;   // creating the object and its first exact hit
  long read_kib = 0;    // what the process read from the file system meanwhile
  bool evicted = true;  // whether the system took the file out of its cache
};

// In the parent: one cold first request of a fresh process on `text`.
ColdFigures measure_cold_request_in_child(const std::string& program, const std::string& database,
                                          const std::string& text);

// In the child: the work of --cold-probe.
int run_cold_probe(const std::string& database, const std::string& text);

}  // namespace orzu::bench
