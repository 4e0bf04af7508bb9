#include "front/cli/command_line.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <array>
#include <charconv>
#include <map>
#include <string_view>

#include <velmoraorzu/velmoraorzu.h>
#include "front/cli/component_options.h"
#include "front/cli/option_values.h"
#include "front/cli/query_lines.h"

namespace orzu::cli {
namespace {

// The truncation kinds of --truncate, each filling the search option
// "truncate_" + kind.
constexpr std::array<std::string_view, 5> kTruncateKinds = {"simple", "wildcards", "regex",
                                                            "similar", "fulltext"};

// The options as the component describes them (component_options.h).
const ComponentOption& search_option(std::string_view name) {
  return component_option(VELMORAORZU_DISPID_SEARCH, name);
}

const ComponentOption& dictionary_list_option(std::string_view name) {
  return component_option(VELMORAORZU_DISPID_GET_DICTIONARIES, name);
}

std::string with_default(const std::string& description, const ComponentOption& option) {
  return description + " (default " + option.default_text + ")";
}

std::string join(const std::vector<std::string>& words, std::string_view separator) {
  std::string joined;
  for (const std::string& word : words) {
    if (!joined.empty()) joined += separator;
    joined += word;
  }
  return joined;
}

CLI::Validator accepted_words(const std::vector<std::string>& words) {
  const std::string list = join(words, ", ");
  return CLI::Validator(
      [words, list](std::string& value) -> std::string {
        if (std::find(words.begin(), words.end(), value) != words.end()) return {};
        return "'" + value + "' is not accepted; accepted words: " + list;
      },
      "");
}

std::string not_a_whole_number(const std::string& value) {
  return "'" + value + "' is not a whole number from -2147483648 to 2147483647";
}

// A decimal whole number that fits 32 bits, as the numeric positions take.
CLI::Validator whole_number_check() {
  return CLI::Validator(
      [](std::string& value) -> std::string {
        return whole_number(value).has_value() ? std::string() : not_a_whole_number(value);
      },
      "");
}

// --source: a whole number, or anything else that is not meant as one (a
// short name, resolved when the command runs).
CLI::Validator source_check() {
  return CLI::Validator(
      [](std::string& value) -> std::string {
        if (value.empty()) return "the dictionary's number or short name is empty";
        if (looks_like_a_number(value) && !whole_number(value)) return not_a_whole_number(value);
        return {};
      },
      "");
}

const std::string kSearchFooter = R"(
TEXT is looked up as the component's `search` does: only its first word
(letters and digits) is kept, or with --definitions its words. With --raw
the text reaches the search engine whole, so that its explicit forms work:
  def:12     the definition numbered 12
  def:TEXT   TEXT searched inside the definitions
  cuv:7      the definitions of the headword numbered 7
  /RE/       headwords matching the regular expression RE (ECMAScript)
  ca*  c?sa  headwords matching wildcards (* any run, ? one character)
Quote such texts for the shell, and put -- before a text that starts with '-'.
--source takes a dictionary's number or its short name as 'orzu
dictionaries' lists it, with or without diacritics, in any case of ASCII
letters.

Options left out take the component's defaults.

Output: the answer as the component returns it (UTF-8), then a line feed.
The component's exact text is the plain output without that last line
feed, or the "answer" field of --json. An answer is each definition, a line
feed, its dictionary, two line feeds; or a message.

Many queries: with --stdin, or --file FILE (repeatable; '-' is standard
input), each line is one query, all on one component object: a blank line
is a query with no text, a carriage return before the line feed is
dropped, other bytes are passed on as they are (NUL bytes and bytes that
are not UTF-8 included). A line longer than )" +
                                  std::to_string(kMaxQueryLineBytes) +
                                  R"( bytes is not looked up.
Each answer is printed as above and followed by a NUL byte, so that a
script can split them (read -r -d '', xargs -0, split on "\0"); a NUL
byte inside an answer is left out there (--json keeps it); a query
that got no answer (an internal error, a line too long) leaves an empty
record, with the reason on standard error.

--json prints one JSON object per query, one per line (JSON Lines):
"query"; "outcome": found, nothing_found, no_text, database_unavailable,
or internal_error and refused (a line too long), which carry "error"
instead of an answer; "items", each with "text", "source_id",
"source_name" (the name or short name, as --source-label chose) and
"user"; "answer", the component's exact text. Bytes that are not UTF-8
are written as U+FFFD.

Exit status: 0 definitions found; 1 nothing found, or no text to look up;
4 the dictionary could not be opened (its message is still printed);
3 internal error (the component's description on standard error);
2 a usage error (an unknown --source name included).
With many queries, the most serious status met, in the order 3, 4, 2 (a
line too long, a file that cannot be read), 1, 0.
)";

const std::string kDictionariesFooter = R"(
Prints one line per dictionary, in number order: number, short name, name,
separated by ", ", and then a line feed: the component's exact text is the
plain output without that last line feed, or the "answer" field of
--json. The number and the short name are what 'orzu search --source'
takes.

--json prints one JSON object: "outcome" (found, database_unavailable, or
internal_error with "error"); "items", each with "id", "shortname" and
"name"; "answer".

Exit status: 0 the list (possibly empty); 4 the dictionary could not be
opened (its message is still printed); 3 internal error; 2 a usage error.
)";

const std::string kMainFooter = R"(
The dictionary file is the one named by --db, or else by the environment
variable VELMORAORZU_DB_PATH, or else the file "orzu" beside the real file
of libvelmoraorzu.so (in a build tree, its demo dictionary), or else the
installed one, share/velmoraorzu/orzu in the library's prefix: for
/usr/bin/orzu of the Debian package, /usr/share/velmoraorzu/orzu.
Run 'orzu search --help' or 'orzu dictionaries --help' for the options,
'orzu serve --help' for the DICT server, 'man orzu' for the whole manual.
)";

// Where CLI11 stores what it reads, before it becomes positions: the values
// of the search options by field name, and the truncation kinds.
struct SearchValues {
  std::optional<std::string> text;
  std::optional<std::string> source;
  std::vector<std::string> files;
  bool standard_input = false;
  std::map<std::string_view, std::optional<int32_t>> numbers;
  std::map<std::string_view, std::optional<std::string>> words;
  std::map<std::string_view, bool> flags;
  std::vector<std::string> truncate;
};

struct DictionaryValues {
  std::optional<std::string> alphabet, diacritics;
};

// An option taking one of a word option's accepted words.
CLI::Option* add_word_option(CLI::App& command, const std::string& name,
                             std::optional<std::string>& value, const ComponentOption& option,
                             const std::string& description) {
  return command
      .add_option(
          name, value,
          description + " (" + join(option.words, ", ") + "; default " + option.default_text + ")")
      ->type_name("WORD")
      ->check(accepted_words(option.words));
}

CLI::Option* add_number_option(CLI::App& command, const std::string& name,
                               std::optional<int32_t>& value, const ComponentOption& option,
                               const std::string& description) {
  return command.add_option(name, value, with_default(description, option))
      ->type_name("N")
      ->check(whole_number_check());
}

void add_common_options(CLI::App& command, std::optional<std::string>& database_path, bool& json) {
  command
      .add_option("--db", database_path,
                  "Dictionary file for this run, in place of VELMORAORZU_DB_PATH")
      ->type_name("PATH");
  command.add_flag("--json", json, "Print JSON (one object per line) instead of plain text");
}

void add_search_options(CLI::App& search, SearchValues& values,
                        std::optional<std::string>& database_path, bool& raw, bool& json) {
  const auto number = [&](const std::string& name, std::string_view field,
                          const std::string& description) {
    const ComponentOption& described = search_option(field);
    add_number_option(search, name, values.numbers[described.name], described, description);
  };
  const auto word = [&](const std::string& name, std::string_view field,
                        const std::string& description) {
    const ComponentOption& described = search_option(field);
    add_word_option(search, name, values.words[described.name], described, description);
  };
  const auto flag = [&](const std::string& name, std::string_view field,
                        const std::string& description) {
    search.add_flag(name, values.flags[search_option(field).name], description);
  };
  const std::vector<std::string> truncate_kinds(kTruncateKinds.begin(), kTruncateKinds.end());

  add_common_options(search, database_path, json);
  search.add_flag("--stdin", values.standard_input,
                  "Read the queries from standard input, one per line");
  search
      .add_option("--file", values.files,
                  "Read the queries from FILE, one per line ('-': standard input); repeatable")
      ->type_name("FILE")
      ->allow_extra_args(false);
  search
      .add_option("--source", values.source,
                  with_default("Only the definitions of the dictionary with this number or short "
                               "name (see 'orzu dictionaries'), 0 for all",
                               search_option("source_id")))
      ->type_name("N|NAME")
      ->check(source_check());
  word("--order", "result_order", "Order: exact headwords first, or by dictionary");
  word("--accented-match", "accented_query_match", "Matching of a text with diacritics");
  word("--plain-match", "plain_query_match", "Matching of a text without diacritics");
  flag("--similar", "similar_fallback", "Look for headwords one edit away when nothing is found");
  flag("--definitions", "search_definitions",
       "Search the text inside the definitions instead of the headwords");
  number("--missing-words", "missing_words",
         "With --definitions: how many words a definition may lack");
  word("--alphabet", "alphabet",
       "Letters with diacritics in the output: all, Romanian only, or none");
  search
      .add_option("--truncate", values.truncate,
                  "Shorten the definitions of these kinds of search, comma-separated (" +
                      join(truncate_kinds, ",") + ")")
      ->type_name("KINDS")
      ->delimiter(',')
      ->allow_extra_args(false)  // one value per --truncate: a following "--" or TEXT stays
      ->check(accepted_words(truncate_kinds));
  number("--truncate-length", "truncate_length", "Length of a shortened definition, in characters");
  word("--diacritics", "diacritic_form", "Romanian s and t written with cedilla or comma below");
  word("--source-label", "source_label", "How the dictionary of each definition is named");
  word("--abbreviations", "abbreviations", "Abbreviations kept as written, expanded, or removed");
  number("--max", "max_results", "At most N definitions, 0 for no limit");
  search.add_flag("--raw", raw, "Hand TEXT to the engine whole, without the input filter");
  search.add_option("TEXT", values.text, "The word or text to look up")->type_name("");
}

void add_dictionary_options(CLI::App& dictionaries, DictionaryValues& values,
                            std::optional<std::string>& database_path, bool& json) {
  add_common_options(dictionaries, database_path, json);
  add_word_option(dictionaries, "--alphabet", values.alphabet, dictionary_list_option("alphabet"),
                  "Letters with diacritics in the names: all, Romanian only, or none");
  add_word_option(dictionaries, "--diacritics", values.diacritics,
                  dictionary_list_option("diacritic_form"),
                  "Romanian s and t written with cedilla or comma below");
}

template <typename T>
void set_if_given(std::vector<PositionValue>& positions, std::size_t position,
                  const std::optional<T>& value) {
  if (value.has_value()) positions[position] = *value;
}

std::vector<PositionValue> search_positions(const SearchValues& values) {
  std::vector<PositionValue> positions(member_positions(VELMORAORZU_DISPID_SEARCH));
  if (values.text.has_value()) positions[kSearchTextPosition] = *values.text;
  if (values.source.has_value()) {
    set_if_given(positions, search_option("source_id").position, whole_number(*values.source));
  }
  for (const auto& [name, value] : values.numbers) {
    set_if_given(positions, search_option(name).position, value);
  }
  for (const auto& [name, value] : values.words) {
    set_if_given(positions, search_option(name).position, value);
  }
  for (const auto& [name, given] : values.flags) {
    if (given) positions[search_option(name).position] = true;
  }
  for (const std::string& kind : values.truncate) {
    positions[search_option("truncate_" + kind).position] = true;
  }
  return positions;
}

std::vector<PositionValue> dictionary_positions(const DictionaryValues& values) {
  std::vector<PositionValue> positions(member_positions(VELMORAORZU_DISPID_GET_DICTIONARIES));
  set_if_given(positions, dictionary_list_option("alphabet").position, values.alphabet);
  set_if_given(positions, dictionary_list_option("diacritic_form").position, values.diacritics);
  return positions;
}

ParseOutcome usage_error(const std::string& message) {
  ParseOutcome outcome;
  outcome.exit_status = kExitUsage;
  outcome.error_message = usage_error_text(message);
  return outcome;
}

std::string version_text() { return std::string("orzu ") + velmoraorzu_version() + "\n"; }

// Where the queries come from, or what is wrong with it.
std::optional<std::string> query_source_error(const SearchValues& values) {
  const bool from_lines = values.standard_input || !values.files.empty();
  if (from_lines && values.text.has_value()) {
    return "TEXT cannot be given with --stdin or --file: the queries are read from the lines";
  }
  if (!from_lines && !values.text.has_value()) {
    return "TEXT is required (or --stdin, or --file FILE)";
  }
  for (const std::string& file : values.files) {
    if (file.empty()) return "--file: the file name is empty";
  }
  return std::nullopt;
}

std::vector<std::string> query_files(const SearchValues& values) {
  std::vector<std::string> files = values.files;
  if (values.standard_input) files.push_back(kStandardInputName);
  return files;
}

// CLI11 words a missing or misspelt command vaguely; the command names them.
std::optional<ParseOutcome> check_command_word(int argc, const char* const* argv) {
  if (argc < 2) return usage_error("a command is required: search or dictionaries");
  const std::string_view word = argv[1];
  if (word == "-h" || word == "--help" || word == "--version" || word == "search" ||
      word == "dictionaries") {
    return std::nullopt;
  }
  if (word.starts_with("-")) {
    return usage_error("unknown option '" + std::string(word) +
                       "'; give a command first: search or dictionaries");
  }
  return usage_error("unknown command '" + std::string(word) +
                     "'; the commands are search and dictionaries");
}

ParseOutcome parse_or_explain(int argc, const char* const* argv) {
  if (std::optional<ParseOutcome> refused = check_command_word(argc, argv)) return *refused;
  CLI::App app(
      "orzu: looks words up in the Romanian dictionary through the Velmora ORZU "
      "component.",
      "orzu");
  app.footer(kMainFooter);
  app.set_version_flag("--version", version_text(), "Print the version and exit");
  app.require_subcommand(1);

  CLI::App* search = app.add_subcommand("search", "Look up a word, or a text with --definitions");
  search->footer(kSearchFooter);
  SearchValues search_values;
  std::optional<std::string> database_path;
  bool raw = false;
  bool json = false;
  add_search_options(*search, search_values, database_path, raw, json);

  CLI::App* dictionaries = app.add_subcommand("dictionaries", "List the dictionaries");
  dictionaries->footer(kDictionariesFooter);
  DictionaryValues dictionary_values;
  add_dictionary_options(*dictionaries, dictionary_values, database_path, json);

  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForVersion& version) {
    ParseOutcome outcome;
    outcome.help_text = version.what();
    return outcome;
  } catch (const CLI::CallForHelp&) {
    ParseOutcome outcome;
    outcome.help_text = app.help();  // that of the subcommand asked about, if any
    return outcome;
  } catch (const CLI::CallForAllHelp&) {
    ParseOutcome outcome;
    outcome.help_text = app.help("", CLI::AppFormatMode::All);
    return outcome;
  } catch (const CLI::ParseError& error) {
    return usage_error(error.what());
  }

  if (database_path.has_value() && database_path->empty()) {
    return usage_error("--db: the path is empty");
  }
  CommandLine command_line;
  command_line.database_path = database_path;
  command_line.format = json ? OutputFormat::json : OutputFormat::plain;
  if (search->parsed()) {
    if (std::optional<std::string> error = query_source_error(search_values)) {
      return usage_error(*error);
    }
    command_line.command = Command::search;
    command_line.raw = raw;
    command_line.query_files = query_files(search_values);
    if (search_values.source.has_value() && !whole_number(*search_values.source)) {
      command_line.source_name = search_values.source;
    }
    command_line.positions = search_positions(search_values);
  } else {
    command_line.command = Command::dictionaries;
    command_line.positions = dictionary_positions(dictionary_values);
  }
  ParseOutcome outcome;
  outcome.command_line = std::move(command_line);
  return outcome;
}

}  // namespace

std::string usage_error_text(const std::string& message) {
  return "orzu: " + message + "\nRun 'orzu --help' for the commands and their options.\n";
}

ParseOutcome parse_command_line(int argc, const char* const* argv) {
  try {
    return parse_or_explain(argc, argv);
  } catch (const std::exception& error) {
    // A fault in setting up the parser itself, not the user's.
    ParseOutcome outcome;
    outcome.exit_status = kExitInternalError;
    outcome.error_message = std::string("orzu: ") + error.what() + "\n";
    return outcome;
  }
}

}  // namespace orzu::cli
