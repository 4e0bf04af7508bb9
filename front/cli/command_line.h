// The command line of `orzu`: what the user asked for, read strictly.
//
//   orzu search [options] [--] TEXT
//   orzu dictionaries [options]
//
// Each option fills one argument position of the member it calls, with the
// kind the member reads there (a number, a boolean or a word); positions
// that no option names stay absent, so the component's own defaults apply.
// Unlike the component, the command refuses an option word it does not
// accept, naming the accepted words. --db is kept apart: it is not an
// argument but the database path for the run.
//
// parse_command_line never throws and never prints: help and errors come
// back as texts with the exit status the command should end with.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace orzu::cli {

// Exit statuses of the command.
inline constexpr int kExitFound = 0;                // definitions found, or the dictionary list
inline constexpr int kExitNotFound = 1;             // nothing found, or no text to look up
inline constexpr int kExitUsage = 2;                // the command line is wrong
inline constexpr int kExitInternalError = 3;        // the component failed inside
inline constexpr int kExitDatabaseUnavailable = 4;  // the dictionary could not be opened

enum class Command { search, dictionaries };

// One argument position: absent, an integer, a boolean or a text.
using PositionValue = std::variant<std::monostate, int32_t, bool, std::string>;

struct CommandLine {
  Command command = Command::search;
  // The dictionary file for this run, as "VELMORAORZU_DB_PATH" would give it.
  std::optional<std::string> database_path;
  // search only: hand the text to the engine without the input filter.
  bool raw = false;
  // The member's positional arguments, position 0 first (for search, the
  // text); always as many as the member reads (19 or 2).
  std::vector<PositionValue> positions;
};

struct ParseOutcome {
  // Set when the command is to run; otherwise exit with exit_status.
  std::optional<CommandLine> command_line;
  int exit_status = kExitFound;
  std::string help_text;      // for standard output (--help)
  std::string error_message;  // for standard error (a usage error)
};

// argv[0] is the program name.
ParseOutcome parse_command_line(int argc, const char* const* argv);

}  // namespace orzu::cli
