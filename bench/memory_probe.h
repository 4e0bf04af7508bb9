// Memory of component objects: how much private memory 1, 2, 4 or 8 objects
// hold after a mixed workload.
//
// Each measurement runs in a child process of its own (this same program,
// started with --memory-probe), so that nothing the benchmark itself holds
// (its floor connections, their page caches) is counted. The child creates
// the objects, runs the whole workload on each in turn from one thread,
// gives the heap's free memory back to the system (malloc_trim, so that the
// transient answers of the big requests do not count) and reads its own
// resident memory from /proc/self/status:
//   RssAnon  private (anonymous) memory: the objects' page caches, compiled
//            statements, schema, and the process itself;
//   RssFile  file pages mapped into the process: the dictionary read through
//            memory mapping lives here, shared with every other mapping of
//            the file (each object's connections map it anew, and it is the
//            same memory every time).
// The same is read once before the first object is created, for the base.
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
// given number of objects and reads what the child reports.
MemoryFigures measure_memory_in_child(const std::string& program, const std::string& database,
                                      const std::vector<WorkloadCall>& workload, int objects);

// In the child: the work of --memory-probe; prints the figures on standard
// output. Returns the exit status.
int run_memory_probe(const std::string& database, const std::string& workload_file, int objects);

}  // namespace orzu::bench
