/*
 * Runs the two halves of a memory measurement, joined by a temporary workload file and a pipe. The
 * parent serialises the calls to the file, starts the program again with that file's path, and
 * parses four numbers from the child's standard output. The child rebuilds the calls and reads its
 * resident memory before and after running them. The letter codes used by the writer and the
 * reader have to match, as do the order of the printed figures and the order of the scan.
 */
#include "bench/memory_probe.h"

#include <malloc.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace orzu::bench {
namespace {

// RssAnon and RssFile of this process, in KiB.
std::pair<long, long> resident_memory() {
  // If the file cannot be opened, the loop never runs and both figures stay 0.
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
    // A call gets a single letter, so the order of the tests matters: a call with both
    // search_definitions and similar_fallback is written as 'd' and comes back with only the first
    // switch set.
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
    // A valid line has at least the letter and the tab. A get_dictionaries call with no text is
    // exactly two characters long and is kept, with an empty text.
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

}  // namespace

int run_memory_probe(const std::string& database, const std::string& workload_file, int objects) {
  set_database_path(database);
  const std::vector<WorkloadCall> workload = read_workload(workload_file);
  // The workload is loaded before this point, so its memory belongs to the base and not to the
  // objects.
  malloc_trim(0);
  const auto [base_anon, base_file] = resident_memory();
  // Holds every client until after the second reading; destroying them earlier would take their
  // memory out of the figures.
  std::vector<std::unique_ptr<ComponentClient>> clients;
  for (int i = 0; i < objects; ++i) {
    clients.push_back(std::make_unique<ComponentClient>());
    for (const WorkloadCall& call : workload) {
      if (call.dictionaries) {
        clients.back()->get_dictionaries();
      } else {
        clients.back()->search(call.text, call.switches);
      }
    }
  }
  malloc_trim(0);
  const auto [anon, file] = resident_memory();
  std::printf("%ld %ld %ld %ld\n", base_anon, base_file, anon, file);
  return 0;
}

MemoryFigures measure_memory_in_child(const std::string& program, const std::string& database,
                                      const std::vector<WorkloadCall>& workload, int objects) {
  const std::string workload_file =
      (std::filesystem::temp_directory_path() / ("orzu-bench-workload-" + std::to_string(getpid())))
          .string();
  // The file must exist before the child starts and stay until the child has been waited for.
  write_workload(workload, workload_file);
  int pipe_ends[2];
  if (pipe(pipe_ends) != 0) throw std::runtime_error("no pipe for the memory probe");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe_ends[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipe_ends[0]);
  const std::string count = std::to_string(objects);
  // These strings own the characters that the argument pointers refer to, so the list must not
  // change once the pointers are taken.
  std::vector<std::string> words = {program, "--db",       database,     "--memory-probe",
                                    count,   "--workload", workload_file};
  std::vector<char*> arguments;
  for (std::string& word : words) arguments.push_back(word.data());
  arguments.push_back(nullptr);
  pid_t child = 0;
  const int spawned =
      posix_spawn(&child, program.c_str(), &actions, nullptr, arguments.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent gives up its copy of the write end; otherwise a child that exits without printing
  // would leave the read below waiting for an end of file that never comes.
  close(pipe_ends[1]);
  MemoryFigures figures;
  FILE* output = fdopen(pipe_ends[0], "r");
  const int read = output != nullptr && spawned == 0
                       ? std::fscanf(output, "%ld %ld %ld %ld", &figures.base_anon_kib,
                                     &figures.base_file_kib, &figures.anon_kib, &figures.file_kib)
                       : 0;
  // Closing the stream also closes the read end of the pipe.
  if (output != nullptr) std::fclose(output);
  int status = 0;
  if (spawned == 0) waitpid(child, &status, 0);
  std::filesystem::remove(workload_file);
  // Four parsed numbers are not enough: the child must also have exited normally with status 0.
  // WEXITSTATUS has meaning only after WIFEXITED holds.
  if (spawned != 0 || read != 4 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    throw std::runtime_error("the memory probe of " + count + " objects did not run");
  }
  return figures;
}

}  // namespace orzu::bench
