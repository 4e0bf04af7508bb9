#include "front/cli/command_line.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <array>
#include <cassert>
#include <charconv>
#include <map>
#include <string_view>

#include "engine/search_options.h"
#include "requests/argument_positions.h"

namespace orzu::cli {
namespace {

// The truncation kinds of --truncate, each filling the search option
// "truncate_" + kind.
constexpr std::array<std::string_view, 5> kTruncateKinds = {"simple", "wildcards", "regex",
                                                            "similar", "fulltext"};

const SearchOptionField& option_field(std::string_view name) {
  const SearchOptionField* field = search_option_field(name);
  assert(field != nullptr);
  return *field;
}

std::vector<std::string> words_of(const SearchOptionField& field) {
  return {field.accepted_words.begin(), field.accepted_words.end()};
}

std::string default_word(const SearchOptionField& field) {
  return SearchOptions{}.*std::get<std::string SearchOptions::*>(field.member);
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

// A decimal whole number that fits 32 bits, as the numeric positions take.
CLI::Validator whole_number() {
  return CLI::Validator(
      [](std::string& value) -> std::string {
        int32_t number = 0;
        const char* end = value.data() + value.size();
        const auto [stop, error] = std::from_chars(value.data(), end, number);
        if (!value.empty() && error == std::errc() && stop == end) return {};
        return "'" + value + "' is not a whole number from -2147483648 to 2147483647";
      },
      "");
}

const char kSearchFooter[] = R"(
TEXT is looked up as the component's `search` does: only its first word
(letters and digits) is kept, or with --definitions its words. With --raw
the text reaches the search engine whole, so that its explicit forms work:
  def:12     the definition numbered 12
  def:TEXT   TEXT searched inside the definitions
  cuv:7      the definitions of the headword numbered 7
  /RE/       headwords matching the regular expression RE (ECMAScript)
  ca*  c?sa  headwords matching wildcards (* any run, ? one character)
Quote such texts for the shell, and put -- before a text that starts with '-'.

Options left out take the component's defaults. The answer is printed on
standard output exactly as the component returns it (UTF-8, no line feed
added): each definition, a line feed, its dictionary, two line feeds; or a
message.

Exit status: 0 definitions found; 1 nothing found, or no text to look up;
4 the dictionary could not be opened (its message is still printed);
3 internal error (the component's description on standard error);
2 a usage error.
)";

const char kDictionariesFooter[] = R"(
Prints one line per dictionary, in number order: number, short name, name,
separated by ", ". The number is what `orzu search --source N` takes.

Exit status: 0 the list (possibly empty); 4 the dictionary could not be
opened (its message is still printed); 3 internal error; 2 a usage error.
)";

const char kMainFooter[] = R"(
The dictionary file is "orzu" beside libvelmoraorzu.so, or the file named by
the environment variable VELMORAORZU_DB_PATH, or by --db for one run.
Run 'orzu search --help' or 'orzu dictionaries --help' for the options.
)";

// Where CLI11 stores what it reads, before it becomes positions: the values
// of the search options by field name, and the truncation kinds.
struct SearchValues {
  std::string text;
  std::map<std::string_view, std::optional<int32_t>> numbers;
  std::map<std::string_view, std::optional<std::string>> words;
  std::map<std::string_view, bool> flags;
  std::vector<std::string> truncate;
};

struct DictionaryValues {
  std::optional<std::string> alphabet, diacritics;
};

// An option taking one of a word field's accepted words.
CLI::Option* add_word_option(CLI::App& command, const std::string& name,
                             std::optional<std::string>& value, const SearchOptionField& field,
                             const std::string& description) {
  const std::vector<std::string> words = words_of(field);
  return command
      .add_option(name, value,
                  description + " (" + join(words, ", ") + "; default " + default_word(field) + ")")
      ->type_name("WORD")
      ->check(accepted_words(words));
}

CLI::Option* add_number_option(CLI::App& command, const std::string& name,
                               std::optional<int32_t>& value, const std::string& description) {
  return command.add_option(name, value, description)->type_name("N")->check(whole_number());
}

void add_database_option(CLI::App& command, std::optional<std::string>& database_path) {
  command
      .add_option("--db", database_path,
                  "Dictionary file for this run, in place of VELMORAORZU_DB_PATH")
      ->type_name("PATH");
}

void add_search_options(CLI::App& search, SearchValues& values,
                        std::optional<std::string>& database_path, bool& raw) {
  const auto number = [&](const std::string& name, std::string_view field,
                          const std::string& description) {
    add_number_option(search, name, values.numbers[option_field(field).name], description);
  };
  const auto word = [&](const std::string& name, std::string_view field,
                        const std::string& description) {
    const SearchOptionField& described = option_field(field);
    add_word_option(search, name, values.words[described.name], described, description);
  };
  const auto flag = [&](const std::string& name, std::string_view field,
                        const std::string& description) {
    search.add_flag(name, values.flags[option_field(field).name], description);
  };
  const std::vector<std::string> truncate_kinds(kTruncateKinds.begin(), kTruncateKinds.end());

  add_database_option(search, database_path);
  number("--source", "source_id",
         "Only the definitions of dictionary N (see 'orzu dictionaries'; default 0, all)");
  word("--order", "result_order", "Order: exact headwords first, or by dictionary");
  word("--accented-match", "accented_query_match", "Matching of a text with diacritics");
  word("--plain-match", "plain_query_match", "Matching of a text without diacritics");
  flag("--similar", "similar_fallback", "Look for headwords one edit away when nothing is found");
  flag("--definitions", "search_definitions",
       "Search the text inside the definitions instead of the headwords");
  number("--missing-words", "missing_words",
         "With --definitions: how many words a definition may lack (default 0)");
  word("--alphabet", "alphabet",
       "Letters with diacritics in the output: all, Romanian only, or none");
  search
      .add_option("--truncate", values.truncate,
                  "Shorten the definitions of these kinds of search, comma-separated (" +
                      join(truncate_kinds, ",") + ")")
      ->type_name("KINDS")
      ->delimiter(',')
      ->check(accepted_words(truncate_kinds));
  number("--truncate-length", "truncate_length",
         "Length of a shortened definition, in characters (default 140)");
  word("--diacritics", "diacritic_form", "Romanian s and t written with cedilla or comma below");
  word("--source-label", "source_label", "How the dictionary of each definition is named");
  word("--abbreviations", "abbreviations", "Abbreviations kept as written, expanded, or removed");
  number("--max", "max_results", "At most N definitions (default 0, no limit)");
  search.add_flag("--raw", raw, "Hand TEXT to the engine whole, without the input filter");
  search.add_option("TEXT", values.text, "The word or text to look up")->type_name("")->required();
}

void add_dictionary_options(CLI::App& dictionaries, DictionaryValues& values,
                            std::optional<std::string>& database_path) {
  add_database_option(dictionaries, database_path);
  add_word_option(dictionaries, "--alphabet", values.alphabet, option_field("alphabet"),
                  "Letters with diacritics in the names: all, Romanian only, or none");
  add_word_option(dictionaries, "--diacritics", values.diacritics, option_field("diacritic_form"),
                  "Romanian s and t written with cedilla or comma below");
}

template <typename T>
void set_if_given(std::vector<PositionValue>& positions, std::size_t position,
                  const std::optional<T>& value) {
  if (value.has_value()) positions[position] = *value;
}

std::vector<PositionValue> search_positions(const SearchValues& values) {
  std::vector<PositionValue> positions(kSearchPositions);
  positions[kSearchTextPosition] = values.text;
  for (const auto& [name, value] : values.numbers) {
    set_if_given(positions, search_position(option_field(name)), value);
  }
  for (const auto& [name, value] : values.words) {
    set_if_given(positions, search_position(option_field(name)), value);
  }
  for (const auto& [name, given] : values.flags) {
    if (given) positions[search_position(option_field(name))] = true;
  }
  for (const std::string& kind : values.truncate) {
    positions[search_position(option_field("truncate_" + kind))] = true;
  }
  return positions;
}

std::vector<PositionValue> dictionary_positions(const DictionaryValues& values) {
  std::vector<PositionValue> positions(kDictionaryListPositions);
  set_if_given(positions, kDictionaryListAlphabetPosition, values.alphabet);
  set_if_given(positions, kDictionaryListDiacriticFormPosition, values.diacritics);
  return positions;
}

ParseOutcome usage_error(const std::string& message) {
  ParseOutcome outcome;
  outcome.exit_status = kExitUsage;
  outcome.error_message =
      "orzu: " + message + "\nRun 'orzu --help' for the commands and their options.\n";
  return outcome;
}

// CLI11 words a missing or misspelt command vaguely; the command names them.
std::optional<ParseOutcome> check_command_word(int argc, const char* const* argv) {
  if (argc < 2) return usage_error("a command is required: search or dictionaries");
  const std::string_view word = argv[1];
  if (word == "-h" || word == "--help" || word == "search" || word == "dictionaries") {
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
  app.require_subcommand(1);

  CLI::App* search = app.add_subcommand("search", "Look up a word, or a text with --definitions");
  search->footer(kSearchFooter);
  SearchValues search_values;
  std::optional<std::string> database_path;
  bool raw = false;
  add_search_options(*search, search_values, database_path, raw);

  CLI::App* dictionaries = app.add_subcommand("dictionaries", "List the dictionaries");
  dictionaries->footer(kDictionariesFooter);
  DictionaryValues dictionary_values;
  add_dictionary_options(*dictionaries, dictionary_values, database_path);

  try {
    app.parse(argc, argv);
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
  if (search->parsed()) {
    command_line.command = Command::search;
    command_line.raw = raw;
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
