#include "front/cli/command_line.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <array>
#include <charconv>
#include <string_view>

namespace orzu::cli {
namespace {

constexpr std::size_t kSearchPositions = 19;
constexpr std::size_t kDictionaryPositions = 2;

// The positions of `search` that the options fill.
namespace search_position {
constexpr std::size_t text = 0, source = 1, order = 2, accented_match = 3, plain_match = 4,
                      similar = 5, definitions = 6, missing_words = 7, alphabet = 8,
                      truncate_first = 9, truncate_length = 14, diacritics = 15, source_label = 16,
                      abbreviations = 17, max = 18;
}

// The truncation kinds, in the order of their positions 9 to 13.
constexpr std::array<std::string_view, 5> kTruncateKinds = {"simple", "wildcards", "regex",
                                                            "similar", "fulltext"};

const std::vector<std::string> kOrderWords = {"exact_match", "dictionary"};
const std::vector<std::string> kMatchWords = {"original", "original_all", "all"};
const std::vector<std::string> kAlphabetWords = {"all", "ro", "en"};
const std::vector<std::string> kDiacriticWords = {"sedila", "comma"};
const std::vector<std::string> kSourceLabelWords = {"name", "shortname"};
const std::vector<std::string> kAbbreviationWords = {"original", "expanded", "none"};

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

// Where CLI11 stores what it reads, before it becomes positions.
struct SearchValues {
  std::string text;
  std::optional<int32_t> source, missing_words, truncate_length, max;
  std::optional<std::string> order, accented_match, plain_match, alphabet, diacritics, source_label,
      abbreviations;
  bool similar = false;
  bool definitions = false;
  std::vector<std::string> truncate;
};

struct DictionaryValues {
  std::optional<std::string> alphabet, diacritics;
};

CLI::Option* add_word_option(CLI::App& command, const std::string& name,
                             std::optional<std::string>& value,
                             const std::vector<std::string>& words, const std::string& default_word,
                             const std::string& description) {
  return command
      .add_option(name, value,
                  description + " (" + join(words, ", ") + "; default " + default_word + ")")
      ->type_name("WORD")
      ->check(accepted_words(words));
}

CLI::Option* add_number_option(CLI::App& command, const std::string& name,
                               std::optional<int32_t>& value, const std::string& description) {
  return command.add_option(name, value, description)->type_name("N")->check(whole_number());
}

void add_search_options(CLI::App& search, SearchValues& values,
                        std::optional<std::string>& database_path, bool& raw) {
  search
      .add_option("--db", database_path,
                  "Dictionary file for this run, in place of VELMORAORZU_DB_PATH")
      ->type_name("PATH");
  add_number_option(search, "--source", values.source,
                    "Only the definitions of dictionary N (see 'orzu dictionaries'; default 0, "
                    "all)");
  add_word_option(search, "--order", values.order, kOrderWords, "exact_match",
                  "Order: exact headwords first, or by dictionary");
  add_word_option(search, "--accented-match", values.accented_match, kMatchWords, "original_all",
                  "Matching of a text with diacritics");
  add_word_option(search, "--plain-match", values.plain_match, kMatchWords, "all",
                  "Matching of a text without diacritics");
  search.add_flag("--similar", values.similar,
                  "Look for headwords one edit away when nothing is found");
  search.add_flag("--definitions", values.definitions,
                  "Search the text inside the definitions instead of the headwords");
  add_number_option(search, "--missing-words", values.missing_words,
                    "With --definitions: how many words a definition may lack (default 0)");
  add_word_option(search, "--alphabet", values.alphabet, kAlphabetWords, "all",
                  "Letters with diacritics in the output: all, Romanian only, or none");
  search
      .add_option("--truncate", values.truncate,
                  "Shorten the definitions of these kinds of search, comma-separated (" +
                      join({kTruncateKinds.begin(), kTruncateKinds.end()}, ",") + ")")
      ->type_name("KINDS")
      ->delimiter(',')
      ->check(accepted_words({kTruncateKinds.begin(), kTruncateKinds.end()}));
  add_number_option(search, "--truncate-length", values.truncate_length,
                    "Length of a shortened definition, in characters (default 140)");
  add_word_option(search, "--diacritics", values.diacritics, kDiacriticWords, "sedila",
                  "Romanian s and t written with cedilla or comma below");
  add_word_option(search, "--source-label", values.source_label, kSourceLabelWords, "name",
                  "How the dictionary of each definition is named");
  add_word_option(search, "--abbreviations", values.abbreviations, kAbbreviationWords, "none",
                  "Abbreviations kept as written, expanded, or removed");
  add_number_option(search, "--max", values.max, "At most N definitions (default 0, no limit)");
  search.add_flag("--raw", raw, "Hand TEXT to the engine whole, without the input filter");
  search.add_option("TEXT", values.text, "The word or text to look up")->type_name("")->required();
}

void add_dictionary_options(CLI::App& dictionaries, DictionaryValues& values,
                            std::optional<std::string>& database_path) {
  dictionaries
      .add_option("--db", database_path,
                  "Dictionary file for this run, in place of VELMORAORZU_DB_PATH")
      ->type_name("PATH");
  add_word_option(dictionaries, "--alphabet", values.alphabet, kAlphabetWords, "all",
                  "Letters with diacritics in the names: all, Romanian only, or none");
  add_word_option(dictionaries, "--diacritics", values.diacritics, kDiacriticWords, "sedila",
                  "Romanian s and t written with cedilla or comma below");
}

template <typename T>
void set_if_given(std::vector<PositionValue>& positions, std::size_t position,
                  const std::optional<T>& value) {
  if (value.has_value()) positions[position] = *value;
}

std::vector<PositionValue> search_positions(const SearchValues& values) {
  namespace at = search_position;
  std::vector<PositionValue> positions(kSearchPositions);
  positions[at::text] = values.text;
  set_if_given(positions, at::source, values.source);
  set_if_given(positions, at::order, values.order);
  set_if_given(positions, at::accented_match, values.accented_match);
  set_if_given(positions, at::plain_match, values.plain_match);
  if (values.similar) positions[at::similar] = true;
  if (values.definitions) positions[at::definitions] = true;
  set_if_given(positions, at::missing_words, values.missing_words);
  set_if_given(positions, at::alphabet, values.alphabet);
  for (std::size_t kind = 0; kind < kTruncateKinds.size(); ++kind) {
    if (std::find(values.truncate.begin(), values.truncate.end(), kTruncateKinds[kind]) !=
        values.truncate.end()) {
      positions[at::truncate_first + kind] = true;
    }
  }
  set_if_given(positions, at::truncate_length, values.truncate_length);
  set_if_given(positions, at::diacritics, values.diacritics);
  set_if_given(positions, at::source_label, values.source_label);
  set_if_given(positions, at::abbreviations, values.abbreviations);
  set_if_given(positions, at::max, values.max);
  return positions;
}

std::vector<PositionValue> dictionary_positions(const DictionaryValues& values) {
  std::vector<PositionValue> positions(kDictionaryPositions);
  set_if_given(positions, 0, values.alphabet);
  set_if_given(positions, 1, values.diacritics);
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
