/*
 * Splits each measurement between a parent and a fresh child process. The parent's measure
 * functions start the program again with probe flags and parse the one line of numbers it prints;
 * the run functions are the child's half. The halves share only the command line, the printed line
 * and, for memory, a temporary workload file, so a change to any of these formats must be made on
 * both sides.
 */
#include "bench/memory_probe.h"

#include "bench/child_process.h"

#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace orzu::bench {
namespace {

// RssAnon and RssFile of this process, in KiB.
std::pair<long, long> resident_memory() {
  // A figure whose line is absent, or a status file that does not open, leaves 0 in its place.
  std::ifstream status("/proc/self/status");
  long anon = 0;
  long file = 0;
  for (std::string line; std::getline(status, line);) {
    std::istringstream fields(line);
    std::string name;
    long kib = 0;
    fields >> name >> kib;
    if (name == "RssAnon:") anon = kib;
    if (name == "RssFile:") file = kib;
  }
  return {anon, file};
}

// One call a line: a letter for the kind ('p' plain search, 'f' with the
// approximate fallback, 'd' inside definitions, 'l' get_dictionaries), a tab,
// the text.
void write_workload(const std::vector<WorkloadCall>& workload, const std::string& path) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  for (const WorkloadCall& call : workload) {
    // The first match wins: a call with both search_definitions and similar_fallback is written as
    // 'd' and comes back from read_workload without the fallback. A text must hold no line break,
    // since a line is one record.
    const char kind = call.dictionaries                  ? 'l'
                      : call.switches.search_definitions ? 'd'
                      : call.switches.similar_fallback   ? 'f'
                                                         : 'p';
    out << kind << '\t' << call.text << '\n';
  }
  if (!out) throw std::runtime_error("cannot write " + path);
}

std::vector<WorkloadCall> read_workload(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<WorkloadCall> workload;
  for (std::string line; std::getline(in, line);) {
    // The text starts at byte 2, after the letter and the tab. A line of just those two is kept,
    // with an empty text, as a get_dictionaries call may have none.
    if (line.size() < 2) continue;
    WorkloadCall call;
    call.text = line.substr(2);
    call.dictionaries = line[0] == 'l';
    call.switches.search_definitions = line[0] == 'd';
    call.switches.similar_fallback = line[0] == 'f';
    workload.push_back(std::move(call));
  }
  return workload;
}

void run_workload(const ComponentClient& client, const std::vector<WorkloadCall>& workload,
                  std::size_t first) {
  for (std::size_t k = 0; k < workload.size(); ++k) {
    // The index wraps, so the whole workload runs once whatever the start: with 10 calls and first
    // = 14, it begins at call 4 and ends at call 3. An empty workload never reaches the modulo.
    const WorkloadCall& call = workload[(first + k) % workload.size()];
    if (call.dictionaries) {
      client.get_dictionaries();
    } else {
      client.search(call.text, call.switches);
    }
  }
}

long read_bytes_kib() {
  std::ifstream io("/proc/self/io");
  for (std::string line; std::getline(io, line);) {
    // "read_bytes:" is 11 characters long and must open the line; "read_bytes: 8192" gives 8. A
    // missing line gives -1.
    if (line.rfind("read_bytes:", 0) == 0) return std::stol(line.substr(11)) / 1024;
  }
  return -1;
}

}  // namespace

int run_memory_probe(const std::string& database, const std::string& workload_file, int objects,
                     int threads) {
  set_database_path(database);
  const std::vector<WorkloadCall> workload = read_workload(workload_file);
  // The workload is already loaded here, so its strings count in the base and not as growth caused
  // by the clients.
  malloc_trim(0);
  const auto [base_anon, base_file] = resident_memory();
  std::vector<std::unique_ptr<ComponentClient>> clients;
  for (int i = 0; i < objects; ++i) {
    // The vector keeps every client alive until the second reading, which therefore covers all the
    // objects together.
    clients.push_back(std::make_unique<ComponentClient>());
    const ComponentClient& client = *clients.back();
    // The threads join when this vector is destroyed at the end of each round, so one object is
    // finished before the next is created, and no thread is left running at the final reading.
    std::vector<std::jthread> workers;
    // Each thread starts at another call, so that their requests overlap.
    for (int t = 0; t < threads; ++t) {
      // The loop changes t, so it is captured by value. Thread 2 starts at call 14, wrapped by
      // run_workload.
      workers.emplace_back([&, t] {
        run_workload(client, workload, static_cast<std::size_t>(t) * 7);
      });
    }
  }
  malloc_trim(0);
  const auto [anon, file] = resident_memory();
  std::printf("%ld %ld %ld %ld\n", base_anon, base_file, anon, file);
  return 0;
}

MemoryFigures measure_memory_in_child(const std::string& program, const std::string& database,
                                      const std::vector<WorkloadCall>& workload, int objects,
                                      int threads) {
  const std::string workload_file =
      (std::filesystem::temp_directory_path() / ("orzu-bench-workload-" + std::to_string(getpid())))
          .string();
  write_workload(workload, workload_file);
  const std::string count = std::to_string(objects);
  std::string output;
  const bool ran = run_child_process({program, "--db", database, "--memory-probe", count,
                              "--probe-threads", std::to_string(threads), "--workload",
                              workload_file},
                             output);
  // Removed before the result is checked, so that a failed probe does not leave the file behind.
  std::filesystem::remove(workload_file);
  MemoryFigures figures;
  if (!ran || std::sscanf(output.c_str(), "%ld %ld %ld %ld", &figures.base_anon_kib,
                          &figures.base_file_kib, &figures.anon_kib, &figures.file_kib) != 4) {
    throw std::runtime_error("the memory probe of " + count + " objects did not run (it said '" +
                             output + "')");
  }
  return figures;
}

int run_cold_probe(const std::string& database, const std::string& text) {
  set_database_path(database);
  // Read outside the timed span, so that parsing /proc is not part of the request's time.
  const long read_before = read_bytes_kib();
  const auto start = std::chrono::steady_clock::now();
  {
    // The block ends before the clock is read again, so the time covers creating the client, the
    // search and destroying the client.
    const ComponentClient client;
    client.search(text);
  }
  const std::chrono::duration<double> taken = std::chrono::steady_clock::now() - start;
  std::printf("%.9f %ld\n", taken.count(), read_bytes_kib() - read_before);
  return 0;
}

ColdFigures measure_cold_request_in_child(const std::string& program, const std::string& database,
                                          const std::string& text) {
  ColdFigures figures;
  const int descriptor = open(database.c_str(), O_RDONLY | O_CLOEXEC);
  // Dirty pages are not dropped by DONTNEED, hence fdatasync first; length 0 means up to the end
  // of the file. A failure at any step does not stop the measurement: it only sets evicted to
  // false.
  figures.evicted = descriptor >= 0 && fdatasync(descriptor) == 0 &&
                    posix_fadvise(descriptor, 0, 0, POSIX_FADV_DONTNEED) == 0;
  if (descriptor >= 0) close(descriptor);
  std::string output;
  if (!run_child_process({program, "--db", database, "--cold-probe", text}, output) ||
      std::sscanf(output.c_str(), "%lf %ld", &figures.seconds, &figures.read_kib) != 2) {
    throw std::runtime_error("the cold probe did not run");
  }
  return figures;
}

}  // namespace orzu::bench
