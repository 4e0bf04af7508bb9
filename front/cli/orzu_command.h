// The `orzu` command: runs one command line through the component's C
// interface (libvelmoraorzu.so), as any host of the component would, and
// decides the exit status from the answer.
//
// The answer goes to `out` exactly as the component returns it; the
// component's error description, and usage errors, go to `err`. --db sets
// "VELMORAORZU_DB_PATH" for the run and restores the previous value after it,
// so the function may be called repeatedly in one process (not from several
// threads at once: the environment is the process's).
#pragma once

#include <ostream>
#include <string_view>

#include "front/cli/command_line.h"

namespace orzu::cli {

// argv[0] is the program name. Returns the exit status.
int run_orzu(int argc, const char* const* argv, std::ostream& out, std::ostream& err);

int run_command_line(const CommandLine& command_line, std::ostream& out, std::ostream& err);

// The exit status for a member's answer: for search, kExitFound for
// definitions, kExitNotFound for the not-found and empty-text messages;
// for either member kExitDatabaseUnavailable for the open-error message.
int exit_status_for_answer(Command command, std::string_view answer);

}  // namespace orzu::cli
