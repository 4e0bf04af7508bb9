// The command line of `orzu`: what the user asked for, read strictly.
//
//   orzu search [options] [--] TEXT
//   orzu search [options] --stdin | --file FILE ...
//   orzu dictionaries [options]
//   orzu --version | --help
//
// Each option fills one argument position of the member it calls, with the
// kind the member reads there (a number, a boolean or a word); positions
// that no option names stay absent, so the component's own defaults apply.
// Unlike the component, the command refuses an option word it does not
// accept, naming the accepted words. Kept apart from the positions: --db
// (the dictionary file of the run's one object), --raw, --json, where the
// queries come from (--stdin, --file), and --source given as a dictionary's
// short name, which only the dictionary can turn into a number.
//
// parse_command_line never throws and never prints: help, the version and
// errors come back as texts with the exit status the command should end with.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace orzu::cli {

// Exit statuses of the command. With many queries the status is the most
// serious one met (more_serious_status in orzu_command.h).
inline constexpr int kExitFound = 0;                // definitions found, or the dictionary list
inline constexpr int kExitNotFound = 1;             // nothing found, or no text to look up
inline constexpr int kExitUsage = 2;                // the command line, or an input, is wrong
inline constexpr int kExitInternalError = 3;        // the component failed inside
inline constexpr int kExitDatabaseUnavailable = 4;  // the dictionary could not be opened

enum class Command { search, dictionaries };
enum class OutputFormat { plain, json };

// The name under which standard input is read as a file of queries.
inline constexpr char kStandardInputName[] = "-";

// One argument position: absent, an integer, a boolean or a text.
using PositionValue = std::variant<std::monostate, int32_t, bool, std::string>;

struct CommandLine {
  Command command = Command::search;
  // The dictionary file of the run's object; nullopt: the component's own
  // rules (VELMORAORZU_DB_PATH, then the file beside the library).
  std::optional<std::string> database_path;
  // search only: hand the text to the engine without the input filter.
  bool raw = false;
  OutputFormat format = OutputFormat::plain;
  // search only: the files whose lines are the queries, in order
  // (kStandardInputName for standard input). Empty: one query, TEXT, in
  // positions[0].
  std::vector<std::string> query_files;
  // search only: --source given as a short name; positions[1] is then
  // absent until the name is resolved.
  std::optional<std::string> source_name;
  // The member's positional arguments, position 0 first (for search, the
  // text); always as many as the member reads (19 or 2).
  std::vector<PositionValue> positions;

  bool reads_queries() const { return !query_files.empty(); }
};

struct ParseOutcome {
  // Set when the command is to run; otherwise exit with exit_status.
  std::optional<CommandLine> command_line;
  int exit_status = kExitFound;
  std::string help_text;      // for standard output (--help, --version)
  std::string error_message;  // for standard error (a usage error)
};

// argv[0] is the program name.
ParseOutcome parse_command_line(int argc, const char* const* argv);

// The usage error text for message, as parse_command_line words them.
std::string usage_error_text(const std::string& message);

}  // namespace orzu::cli
