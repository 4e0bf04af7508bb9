#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <velmoraorzu/velmoraorzu.h>
#include <nlohmann/json.hpp>
#include "front/cli/command_line.h"
#include "front/cli/orzu_command.h"
#include "front/cli/query_lines.h"
#include "front/tests/front_fixture.h"

namespace orzu::cli {
namespace {

using front_testing::DatabasePathVariable;
using orzu::test::FixtureDatabase;

constexpr char kNotFound[] = "Cuvântul căutat nu a fost găsit.";
constexpr char kNoText[] = "Eroare: Nu a fost specificat nici un text";
const std::string kCasa = front_testing::kCasaAnswer;

struct CommandRun {
  int status;
  std::string out;
  std::string err;
};

CommandRun run(std::vector<std::string> words, const std::string& standard_input = "") {
  words.insert(words.begin(), "orzu");
  std::vector<const char*> argv;
  for (const std::string& word : words) argv.push_back(word.c_str());
  std::istringstream in(standard_input);
  std::ostringstream out;
  std::ostringstream err;
  const int status = run_orzu(static_cast<int>(argv.size()), argv.data(), in, out, err);
  return {status, out.str(), err.str()};
}

ParseOutcome parse(std::vector<std::string> words) {
  words.insert(words.begin(), "orzu");
  std::vector<const char*> argv;
  for (const std::string& word : words) argv.push_back(word.c_str());
  return parse_command_line(static_cast<int>(argv.size()), argv.data());
}

// The records of many-query plain output: each ended by a NUL byte.
std::vector<std::string> records(const std::string& out) {
  std::vector<std::string> split;
  std::size_t start = 0;
  for (std::size_t end; (end = out.find('\0', start)) != std::string::npos; start = end + 1) {
    split.push_back(out.substr(start, end - start));
  }
  EXPECT_EQ(start, out.size()) << "output after the last NUL";
  return split;
}

std::vector<nlohmann::json> json_lines(const std::string& out) {
  std::vector<nlohmann::json> lines;
  std::istringstream stream(out);
  for (std::string line; std::getline(stream, line);) lines.push_back(nlohmann::json::parse(line));
  EXPECT_TRUE(out.empty() || out.back() == '\n');
  return lines;
}

// A file for a test, removed at its end.
class TemporaryFile {
 public:
  explicit TemporaryFile(const std::string& content)
      : path_(orzu::test::unique_temporary_path("queries")) {
    std::ofstream(path_, std::ios::binary) << content;
  }
  ~TemporaryFile() { std::filesystem::remove(path_); }
  std::string path() const { return path_.string(); }

 private:
  std::filesystem::path path_;
};

// The small dictionary, with a third source whose short name has a
// comma-below letter, and a fourth that shares a short name with the first.
class OrzuOnFixture : public ::testing::Test {
 protected:
  OrzuOnFixture() {
    front_testing::fill_small_dictionary(fixture_);
    db_ = fixture_.path_utf8();
  }
  void add_sources() {
    fixture_.exec(
        "insert into source values (3, 'DȘI', 'Dicționar școlar'), (4, 'dex', 'Alt "
        "dicționar');");
  }

  FixtureDatabase fixture_;
  std::string db_;
};

TEST(CommandLine, OptionsFillTheirArgumentPositions) {
  struct Case {
    std::vector<std::string> words;
    std::vector<std::pair<std::size_t, PositionValue>> given;  // every other position absent
  };
  const Case cases[] = {
      {{"search", "casă"}, {{0, "casă"}}},
      {{"search", "--", "-x"}, {{0, "-x"}}},
      {{"search", ""}, {{0, ""}}},
      {{"search", "--source", "3", "casă"}, {{0, "casă"}, {1, 3}}},
      {{"search", "--source", "-3", "casă"}, {{0, "casă"}, {1, -3}}},
      {{"search", "--source", "DEX", "casă"}, {{0, "casă"}}},  // resolved when it runs
      {{"search", "--order", "dictionary", "--accented-match", "all", "--plain-match", "original",
        "x"},
       {{0, "x"}, {2, "dictionary"}, {3, "all"}, {4, "original"}}},
      {{"search", "--similar", "--definitions", "--missing-words", "1", "x"},
       {{0, "x"}, {5, true}, {6, true}, {7, 1}}},
      {{"search", "--alphabet", "ro", "--diacritics", "comma", "--source-label", "shortname",
        "--abbreviations", "expanded", "--max", "5", "x"},
       {{0, "x"}, {8, "ro"}, {15, "comma"}, {16, "shortname"}, {17, "expanded"}, {18, 5}}},
      {{"search", "--truncate", "simple,fulltext", "--truncate", "regex", "--truncate-length", "60",
        "x"},
       {{0, "x"}, {9, true}, {11, true}, {13, true}, {14, 60}}},
      {{"search", "--truncate=wildcards,similar", "x"}, {{0, "x"}, {10, true}, {12, true}}},
      {{"search", "x", "--max=2"}, {{0, "x"}, {18, 2}}},
      {{"search", "--stdin"}, {}},
      {{"dictionaries", "--alphabet", "en", "--diacritics", "comma"}, {{0, "en"}, {1, "comma"}}},
      {{"dictionaries"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.words));
    const ParseOutcome outcome = parse(c.words);
    ASSERT_TRUE(outcome.command_line.has_value()) << outcome.error_message;
    const bool search = c.words.front() == "search";
    std::vector<PositionValue> expected(search ? 19 : 2);
    for (const auto& [position, value] : c.given) expected[position] = value;
    EXPECT_EQ(outcome.command_line->positions, expected);
    EXPECT_EQ(outcome.command_line->command, search ? Command::search : Command::dictionaries);
  }
}

// A many-valued option took everything up to the next option, "--" and
// TEXT included: --truncate last made "-- -casă" a usage error.
TEST(CommandLine, ManyValuedOptionsStopBeforeTheDoubleDash) {
  struct Case {
    std::vector<std::string> words;
    std::vector<std::pair<std::size_t, PositionValue>> given;
    std::vector<std::string> files;
  };
  const Case cases[] = {
      {{"search", "--truncate=simple", "--", "-casă"}, {{0, "-casă"}, {9, true}}, {}},
      {{"search", "--truncate", "simple", "--", "-casă"}, {{0, "-casă"}, {9, true}}, {}},
      {{"search", "--truncate=simple,regex", "--", "-casă"},
       {{0, "-casă"}, {9, true}, {11, true}},
       {}},
      {{"search", "--truncate", "simple", "casă"}, {{0, "casă"}, {9, true}}, {}},
      {{"search", "--file", "a", "--file", "b", "--stdin"}, {}, {"a", "b", "-"}},
      {{"search", "--file", "-"}, {}, {"-"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.words));
    const ParseOutcome outcome = parse(c.words);
    ASSERT_TRUE(outcome.command_line.has_value()) << outcome.error_message;
    std::vector<PositionValue> expected(19);
    for (const auto& [position, value] : c.given) expected[position] = value;
    EXPECT_EQ(outcome.command_line->positions, expected);
    EXPECT_EQ(outcome.command_line->query_files, c.files);
  }
  // --file before "--": the text after it is TEXT, which --file refuses.
  const CommandRun file = run({"search", "--file", "a", "--", "-x"});
  EXPECT_EQ(file.status, kExitUsage);
  EXPECT_NE(file.err.find("TEXT cannot be given with --stdin or --file"), std::string::npos)
      << file.err;
}

TEST(CommandLine, DbRawJsonAndSourceNamesAreNotArguments) {
  const ParseOutcome outcome =
      parse({"search", "--raw", "--json", "--db", "/tmp/d", "--source", "DȘI", "ca*"});
  ASSERT_TRUE(outcome.command_line.has_value());
  EXPECT_TRUE(outcome.command_line->raw);
  EXPECT_EQ(outcome.command_line->format, OutputFormat::json);
  EXPECT_EQ(outcome.command_line->database_path, "/tmp/d");
  EXPECT_EQ(outcome.command_line->source_name, "DȘI");
  EXPECT_EQ(outcome.command_line->positions[0], PositionValue("ca*"));
  EXPECT_EQ(outcome.command_line->positions[1], PositionValue());
  EXPECT_FALSE(outcome.command_line->reads_queries());
  EXPECT_EQ(parse({"dictionaries", "--json"}).command_line->format, OutputFormat::json);
}

TEST(CommandLine, UsageErrorsExitWithTwoAndSayWhy) {
  struct Case {
    std::vector<std::string> words;
    std::string message_part;
  };
  const Case cases[] = {
      {{"search", "--order", "Dictionary", "x"}, "accepted words: exact_match, dictionary"},
      {{"search", "--accented-match", "any", "x"}, "accepted words: original, original_all, all"},
      {{"search", "--plain-match", "", "x"}, "accepted words: original, original_all, all"},
      {{"search", "--alphabet", "fr", "x"}, "accepted words: all, ro, en"},
      {{"search", "--diacritics", "cedilla", "x"}, "accepted words: sedila, comma"},
      {{"search", "--source-label", "id", "x"}, "accepted words: name, shortname"},
      {{"search", "--abbreviations", "all", "x"}, "accepted words: original, expanded, none"},
      {{"search", "--truncate", "simple,full", "x"},
       "accepted words: simple, wildcards, regex, similar, fulltext"},
      {{"dictionaries", "--alphabet", "EN"}, "accepted words: all, ro, en"},
      {{"search", "--source", "99999999999", "x"}, "'99999999999' is not a whole number"},
      {{"search", "--source", "", "x"}, "number or short name is empty"},
      {{"search", "--missing-words", "unu", "x"}, "'unu' is not a whole number"},
      {{"search", "--max", "99999999999", "x"}, "--max: '99999999999' is not a whole number"},
      {{"search", "--bogus", "x"}, "--bogus"},
      {{"search"}, "TEXT is required"},
      {{"search", "a", "b"}, "b"},
      {{"search", "--stdin", "x"}, "TEXT cannot be given with --stdin or --file"},
      {{"search", "--file", "", "x"}, "TEXT cannot be given"},
      {{"search", "--file", ""}, "--file: the file name is empty"},
      {{"dictionaries", "--order", "dictionary"}, "--order"},
      {{"dictionaries", "--stdin"}, "--stdin"},
      {{"search", "--db", "", "x"}, "--db"},
      {{}, "a command is required: search or dictionaries"},
      {{"find", "x"}, "unknown command 'find'"},
      {{"--help-me"}, "--help-me"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.words));
    const CommandRun result = run(c.words);
    EXPECT_EQ(result.status, kExitUsage);
    EXPECT_EQ(result.out, "");
    EXPECT_NE(result.err.find(c.message_part), std::string::npos) << result.err;
  }
}

// Every option of every --help, as CLI11 lists them.
std::set<std::string> options_in_help() {
  std::set<std::string> options;
  const std::regex option_at_line_start(R"(^\s+(?:-h,)?(--[a-z][a-z-]*))");
  for (const auto& words :
       {std::vector<std::string>{"--help"}, {"search", "--help"}, {"dictionaries", "--help"}}) {
    std::istringstream help(run(words).out);
    for (std::string line; std::getline(help, line);) {
      std::smatch match;
      if (std::regex_search(line, match, option_at_line_start)) options.insert(match[1]);
    }
  }
  return options;
}

TEST(CommandLine, HelpDocumentsEveryOptionAndTheOutput) {
  const CommandRun search = run({"search", "--help"});
  EXPECT_EQ(search.status, kExitFound);
  for (const char* part : {"--db",
                           "--json",
                           "--stdin",
                           "--file",
                           "--source",
                           "--order",
                           "--accented-match",
                           "--plain-match",
                           "--similar",
                           "--definitions",
                           "--missing-words",
                           "--alphabet",
                           "--truncate",
                           "--truncate-length",
                           "--diacritics",
                           "--source-label",
                           "--abbreviations",
                           "--max",
                           "--raw",
                           "def:12",
                           "cuv:7",
                           "/RE/",
                           "Exit status",
                           "original_all",
                           "exact text is the plain output without that last line\nfeed",
                           "NUL byte",
                           "\"answer\" field of --json",
                           "most serious status"}) {
    EXPECT_NE(search.out.find(part), std::string::npos) << part;
  }
  const CommandRun dictionaries = run({"dictionaries", "--help"});
  EXPECT_EQ(dictionaries.status, kExitFound);
  for (const char* part : {"--diacritics", "--json", "without that last line feed"}) {
    EXPECT_NE(dictionaries.out.find(part), std::string::npos) << part;
  }
  const CommandRun main = run({"--help"});
  EXPECT_EQ(main.status, kExitFound);
  EXPECT_NE(main.out.find("VELMORAORZU_DB_PATH"), std::string::npos);
  EXPECT_NE(main.out.find("--version"), std::string::npos);
  const std::set<std::string> options = options_in_help();
  for (const char* option : {"--help", "--version", "--db", "--raw", "--diacritics"}) {
    EXPECT_EQ(options.count(option), 1u) << option;  // what the manual test reads
  }
}

// The manual is written by hand: it must name every option --help lists.
TEST(CommandLine, ManualNamesEveryOptionOfTheHelp) {
  std::ifstream manual(ORZU_MANUAL_PAGE);
  ASSERT_TRUE(manual) << ORZU_MANUAL_PAGE;
  const std::string text((std::istreambuf_iterator<char>(manual)), {});
  for (const std::string& option : options_in_help()) {
    // troff writes each '-' of an option as "\-": "\-\-source" and not the
    // start of "\-\-source\-label".
    const std::string written = std::regex_replace(option, std::regex("-"), R"(\\-)");
    EXPECT_TRUE(
        std::regex_search(text, std::regex(R"(\n\.B[IR]? [^\n]*)" + written + R"((?![a-z\\]))")))
        << option;
  }
  for (const char* part : {"without that last line feed", "VELMORAORZU_DB_PATH", "EXIT STATUS"}) {
    EXPECT_NE(text.find(part), std::string::npos) << part;
  }
}

TEST(CommandLine, VersionIsTheLibrarysVersion) {
  const CommandRun version = run({"--version"});
  EXPECT_EQ(version.status, kExitFound);
  EXPECT_EQ(version.out, std::string("orzu ") + ORZU_PROJECT_VERSION + "\n");
  EXPECT_EQ(version.err, "");
}

TEST(CommandLine, ExitStatusFollowsTheOutcome) {
  EXPECT_EQ(exit_status_for_outcome(VELMORAORZU_OUTCOME_FOUND), kExitFound);
  EXPECT_EQ(exit_status_for_outcome(VELMORAORZU_OUTCOME_NOTHING_FOUND), kExitNotFound);
  EXPECT_EQ(exit_status_for_outcome(VELMORAORZU_OUTCOME_NO_TEXT), kExitNotFound);
  EXPECT_EQ(exit_status_for_outcome(VELMORAORZU_OUTCOME_DATABASE_UNAVAILABLE),
            kExitDatabaseUnavailable);
  const int least_first[] = {kExitFound, kExitNotFound, kExitUsage, kExitDatabaseUnavailable,
                             kExitInternalError};
  for (int a = 0; a < 5; ++a) {
    for (int b = 0; b < 5; ++b) {
      EXPECT_EQ(more_serious_status(least_first[a], least_first[b]), least_first[std::max(a, b)]);
    }
  }
}

TEST_F(OrzuOnFixture, OneQueryRunsThroughTheComponent) {
  const std::string missing = orzu::test::unique_temporary_path("missing").string();
  const std::string open_error = "Nu s-a putut deschide baza de date: " + missing + "\n";
  struct Case {
    std::vector<std::string> words;
    CommandRun expected;
  };
  const Case cases[] = {
      {{"search", "--db", db_, "casă"}, {kExitFound, kCasa + "\n", ""}},
      {{"search", "--db", db_, "--source", "2", "casă"},
       {kExitNotFound, std::string(kNotFound) + "\n", ""}},
      {{"search", "--db", db_, ""}, {kExitNotFound, std::string(kNoText) + "\n", ""}},
      {{"search", "--db", db_, "--definitions", "zzz"},
       {kExitNotFound, "Textul căutat nu a fost găsit în corpul definiţiilor.\n", ""}},
      {{"search", "--db", db_, "cuv:1"}, {kExitNotFound, std::string(kNotFound) + "\n", ""}},
      {{"search", "--db", db_, "--raw", "cuv:1"}, {kExitFound, kCasa + "\n", ""}},
      {{"search", "--db", db_, "--truncate=simple", "--", "-casă"}, {kExitFound, kCasa + "\n", ""}},
      {{"search", "--db", missing, "casă"}, {kExitDatabaseUnavailable, open_error, ""}},
      {{"dictionaries", "--db", db_},
       {kExitFound, std::string(front_testing::kDictionaryList) + "\n", ""}},
      {{"dictionaries", "--db", missing}, {kExitDatabaseUnavailable, open_error, ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.words));
    const CommandRun result = run(c.words);
    EXPECT_EQ(result.status, c.expected.status);
    EXPECT_EQ(result.out, c.expected.out);
    EXPECT_EQ(result.err, c.expected.err);
  }
}

TEST_F(OrzuOnFixture, JsonHoldsTheOutcomeTheItemsAndTheExactAnswer) {
  const CommandRun search =
      run({"search", "--db", db_, "--json", "--source-label", "shortname", "Casă"});
  EXPECT_EQ(search.status, kExitFound);
  const std::vector<nlohmann::json> lines = json_lines(search.out);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], nlohmann::json::parse(R"({"query": "Casă", "outcome": "found",
      "items": [{"text": "Clădire de locuit.", "source_id": 1, "source_name": "DEX",
                 "user": "ana"}],
      "answer": "Clădire de locuit.\nDEX\n\n"})"));
  // The fields in a fixed order, for readers that look at the text.
  EXPECT_EQ(search.out.rfind(R"({"query":"Casă","outcome":"found","items":[{"text":)", 0), 0u);

  const CommandRun list = run({"dictionaries", "--db", db_, "--json", "--alphabet", "en"});
  EXPECT_EQ(list.status, kExitFound);
  EXPECT_EQ(json_lines(list.out), std::vector<nlohmann::json>{nlohmann::json::parse(R"(
      {"outcome": "found",
       "items": [{"id": 1, "shortname": "DEX", "name": "Dictionarul explicativ"},
                 {"id": 2, "shortname": "MDA", "name": "Mic dictionar"}],
       "answer": "1, DEX, Dictionarul explicativ\n2, MDA, Mic dictionar\n"})")});

  const std::string missing = orzu::test::unique_temporary_path("missing").string();
  const CommandRun unavailable = run({"dictionaries", "--db", missing, "--json"});
  EXPECT_EQ(unavailable.status, kExitDatabaseUnavailable);
  EXPECT_EQ(json_lines(unavailable.out).at(0)["outcome"], "database_unavailable");
}

// What the issue asks of the command, on the demo dictionary's words.
TEST_F(OrzuOnFixture, ManyQueriesFromStandardInput) {
  const std::string queries = "casă\nxyzzy\n\n";
  const CommandRun json = run({"search", "--db", db_, "--stdin", "--json"}, queries);
  EXPECT_EQ(json.status, kExitNotFound);  // the most serious: nothing found, no text
  EXPECT_EQ(json.err, "");
  const std::vector<nlohmann::json> lines = json_lines(json.out);
  ASSERT_EQ(lines.size(), 3u);
  const std::vector<std::string> words = {"casă", "xyzzy", ""};
  const std::vector<std::string> outcomes = {"found", "nothing_found", "no_text"};
  const CommandRun plain = run({"search", "--db", db_, "--stdin"}, queries);
  EXPECT_EQ(plain.status, kExitNotFound);
  const std::vector<std::string> answers = records(plain.out);
  ASSERT_EQ(answers.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(words[i]);
    const CommandRun alone = run({"search", "--db", db_, words[i]});
    EXPECT_EQ(lines[i]["query"], words[i]);
    EXPECT_EQ(lines[i]["outcome"], outcomes[i]);
    EXPECT_EQ(lines[i]["answer"].get<std::string>() + "\n", alone.out);
    EXPECT_EQ(answers[i], alone.out);
  }
  EXPECT_EQ(lines[0]["items"].size(), 1u);
  EXPECT_EQ(run({"search", "--db", db_, "--stdin"}, "").out, "");  // no line, no query
  EXPECT_EQ(run({"search", "--db", db_, "--stdin"}, "").status, kExitFound);
}

// A definition body may hold a NUL byte: in plain batch output it is left
// out, so that each answer stays one record; one query and --json keep it.
TEST_F(OrzuOnFixture, ANulInsideAnAnswerDoesNotSplitItsRecord) {
  fixture_.exec("update definition set definition = 'Clădire' || char(0) || ' de locuit.';");
  const std::string with_nul = std::string("Clădire\0 de locuit.\nDicţionarul explicativ\n\n", 46);
  EXPECT_EQ(run({"search", "--db", db_, "casă"}).out, with_nul + "\n");
  EXPECT_EQ(records(run({"search", "--db", db_, "--stdin"}, "casă\nxyzzy\n").out),
            (std::vector<std::string>{
                "Clădire de locuit.\nDicţionarul explicativ\n\n\n",
                std::string(kNotFound) + "\n"}));
  EXPECT_EQ(json_lines(run({"search", "--db", db_, "--stdin", "--json"}, "casă\n").out)
                .at(0)["answer"],
            with_nul);
}

TEST_F(OrzuOnFixture, FilesAreReadInOrderThenStandardInput) {
  const TemporaryFile first("casă\n");
  const TemporaryFile second("zzz\ncase");  // no line feed at the end
  const std::string missing = orzu::test::unique_temporary_path("missing").string();
  const CommandRun result = run({"search", "--db", db_, "--json", "--file", first.path(), "--file",
                                 missing, "--file", second.path(), "--stdin"},
                                "Casă\n");
  EXPECT_EQ(result.status, kExitUsage);  // the missing file, more serious than "not found"
  EXPECT_EQ(result.err, "orzu: " + missing + ": cannot be read: No such file or directory\n");
  std::vector<std::string> queries;
  for (const nlohmann::json& line : json_lines(result.out)) queries.push_back(line["query"]);
  EXPECT_EQ(queries, (std::vector<std::string>{"casă", "zzz", "case", "Casă"}));

  const std::string directory = std::filesystem::temp_directory_path().string();
  const CommandRun unreadable = run({"search", "--db", db_, "--file", directory});
  EXPECT_EQ(unreadable.status, kExitUsage);
  EXPECT_NE(unreadable.err.find(directory), std::string::npos) << unreadable.err;
}

TEST_F(OrzuOnFixture, EveryBadLineGetsItsAnswerOrItsErrorAndTheOthersAreAnswered) {
  const std::string megabytes(3 * 1024 * 1024, 'a');
  const std::string longest(kMaxQueryLineBytes, 'a');
  struct Case {
    const char* name;
    std::string line;    // followed by "\ncasă\n"
    std::string answer;  // plain record; "" for no answer
    std::string err;
    int status;  // of both lines
  };
  const Case cases[] = {
      {"not UTF-8", "cas\xff\xfe", std::string(kNotFound) + "\n", "", kExitNotFound},
      {"not UTF-8 after a word", "casă \xff", kCasa + "\n", "", kExitFound},
      {"not UTF-8 inside a word", "casă\xff", std::string(kNotFound) + "\n", "", kExitNotFound},
      {"a lone continuation byte", "\x80", std::string(kNoText) + "\n", "", kExitNotFound},
      {"NUL bytes", std::string("\0\0casă\0x", 8), kCasa + "\n", "", kExitFound},
      {"only NUL", std::string("\0", 1), std::string(kNoText) + "\n", "", kExitNotFound},
      {"CRLF", "casă\r", kCasa + "\n", "", kExitFound},
      {"the longest line read", longest, std::string(kNotFound) + "\n", "", kExitNotFound},
      {"megabytes", megabytes, "",
       "orzu: (standard input):1: the line is longer than 1048576 bytes; it was not looked up\n",
       kExitUsage},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CommandRun plain = run({"search", "--db", db_, "--stdin"}, c.line + "\ncasă\n");
    EXPECT_EQ(plain.status, c.status);
    EXPECT_EQ(plain.err, c.err);
    EXPECT_EQ(records(plain.out), (std::vector<std::string>{c.answer, kCasa + "\n"}));
    if (!c.answer.empty() && c.line.find('\0') == std::string::npos) {
      EXPECT_EQ(run({"search", "--db", db_, c.line}).out, c.answer);  // as a word alone
    }

    const CommandRun json = run({"search", "--db", db_, "--stdin", "--json"}, c.line + "\ncasă\n");
    const std::vector<nlohmann::json> lines = json_lines(json.out);
    ASSERT_EQ(lines.size(), 2u);
    if (c.answer.empty()) {
      EXPECT_EQ(lines[0]["outcome"], "refused");
      EXPECT_TRUE(lines[0]["query"].is_null());
    } else {
      EXPECT_EQ(lines[0]["answer"].get<std::string>() + "\n", c.answer);
    }
    EXPECT_EQ(lines[1]["outcome"], "found");
  }
  // The query as JSON text: NUL escaped, bytes that are not UTF-8 replaced.
  const CommandRun json =
      run({"search", "--db", db_, "--stdin", "--json"}, std::string("a\0b\n\xff", 5));
  EXPECT_NE(json.out.find(R"("query":"a\u0000b")"), std::string::npos) << json.out;
  EXPECT_NE(json.out.find("\"query\":\"\xef\xbf\xbd\""), std::string::npos) << json.out;
}

TEST_F(OrzuOnFixture, AnInternalErrorEndsOneQueryOnly) {
  FixtureDatabase without_tables(false);
  const std::string db = without_tables.path_utf8();
  const CommandRun one = run({"dictionaries", "--db", db});
  EXPECT_EQ(one.status, kExitInternalError);
  EXPECT_EQ(one.out, "");
  EXPECT_EQ(one.err, "Eroare interna in Velmora.ORZU.\n");

  const CommandRun many = run({"search", "--db", db, "--stdin"}, "casă\n\n");
  EXPECT_EQ(many.status, kExitInternalError);
  EXPECT_EQ(records(many.out), (std::vector<std::string>{"", std::string(kNoText) + "\n"}));
  EXPECT_EQ(many.err, "orzu: (standard input):1: Eroare interna in Velmora.ORZU.\n");

  const CommandRun json = run({"search", "--db", db, "--json", "casă"});
  EXPECT_EQ(json.status, kExitInternalError);
  EXPECT_EQ(json_lines(json.out).at(0),
            nlohmann::json::parse(R"({"query": "casă", "outcome": "internal_error",
                                      "error": "Eroare interna in Velmora.ORZU."})"));
}

TEST_F(OrzuOnFixture, ManyQueriesOnAnUnavailableDictionary) {
  const std::string missing = orzu::test::unique_temporary_path("missing").string();
  const CommandRun result = run({"search", "--db", missing, "--stdin"}, "casă\n\nzzz\n");
  EXPECT_EQ(result.status, kExitDatabaseUnavailable);
  const std::string open_error = "Nu s-a putut deschide baza de date: " + missing + "\n";
  EXPECT_EQ(records(result.out),
            (std::vector<std::string>{open_error, std::string(kNoText) + "\n", open_error}));
}

TEST_F(OrzuOnFixture, SourceByShortName) {
  add_sources();
  struct Case {
    std::string source;
    int status;
    std::string err_part;  // "" for none
  };
  const Case cases[] = {
      {"MDA", kExitNotFound, ""},  // source 2 has no definition of 'casă'
      {"mda", kExitNotFound, ""},
      {"1", kExitFound, ""},
      {"DȘI", kExitNotFound, ""},  // comma below, as stored
      {"DŞI", kExitNotFound, ""},  // cedilla, as listed
      {"dsi", kExitNotFound, ""},  // without diacritics
      {"XYZ", kExitUsage,
       "--source: 'XYZ' is not the short name of a dictionary; the dictionaries: 1 DEX, 2 MDA, "
       "3 DŞI, 4 dex\n"},
      {"Dex", kExitUsage,
       "--source: 'Dex' is the short name of several dictionaries: 1, 4; give the number"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    const CommandRun result = run({"search", "--db", db_, "--source", c.source, "casă"});
    EXPECT_EQ(result.status, c.status);
    if (c.err_part.empty()) {
      EXPECT_EQ(result.err, "");
    } else {
      EXPECT_EQ(result.out, "");
      EXPECT_NE(result.err.find(c.err_part), std::string::npos) << result.err;
    }
  }
  // Many queries: the name is resolved before the first line, for all.
  const CommandRun many = run({"search", "--db", db_, "--source", "mda", "--stdin"}, "casă\nca\n");
  EXPECT_EQ(many.status, kExitNotFound);
  EXPECT_EQ(records(many.out), std::vector<std::string>(2, std::string(kNotFound) + "\n"));
  const CommandRun refused = run({"search", "--db", db_, "--source", "XYZ", "--stdin"}, "casă\n");
  EXPECT_EQ(refused.status, kExitUsage);
  EXPECT_EQ(refused.out, "");
  // A dictionary that cannot be opened says so, as it would without the name.
  const std::string missing = orzu::test::unique_temporary_path("missing").string();
  const CommandRun unavailable = run({"search", "--db", missing, "--source", "DEX", "casă"});
  EXPECT_EQ(unavailable.status, kExitDatabaseUnavailable);
  EXPECT_EQ(unavailable.out, "Nu s-a putut deschide baza de date: " + missing + "\n");
}

TEST_F(OrzuOnFixture, DbLeavesTheEnvironmentAlone) {
  const DatabasePathVariable variable(std::string("/nowhere/orzu"));
  EXPECT_EQ(run({"dictionaries", "--db", db_}).status, kExitFound);
  EXPECT_STREQ(std::getenv("VELMORAORZU_DB_PATH"), "/nowhere/orzu");
  const CommandRun without = run({"dictionaries"});
  EXPECT_EQ(without.status, kExitDatabaseUnavailable);
  EXPECT_EQ(without.out, "Nu s-a putut deschide baza de date: /nowhere/orzu\n");
  // The variable names the file of an object made without --db, for the
  // whole run.
  const DatabasePathVariable fixture_variable(db_);
  EXPECT_EQ(run({"search", "--stdin"}, "casă\n").out, kCasa + "\n" + '\0');
}

TEST(QueryLines, SplitsTheStreamIntoLines) {
  struct Case {
    std::string stream;
    std::vector<std::string> lines;  // "<long>" for a line too long
  };
  const Case cases[] = {
      {"", {}},
      {"\n", {""}},
      {"a", {"a"}},
      {"a\n", {"a"}},
      {"a\n\nb", {"a", "", "b"}},
      {"a\r\nb\r", {"a", "b"}},
      {"\r\r\n", {"\r"}},
      {"1234\n12345\n1234\r\n12345\r\n123456\nx",
       {"1234", "<long>", "1234", "<long>", "<long>", "x"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.stream));
    std::istringstream stream(c.stream);
    QueryLines lines(stream, 4);
    std::vector<std::string> read;
    while (std::optional<QueryLine> line = lines.next()) {
      EXPECT_EQ(line->number, read.size() + 1);
      read.push_back(line->too_long ? "<long>" : line->text);
      if (line->too_long) {
        EXPECT_EQ(line->text, "");
      }
    }
    EXPECT_EQ(read, c.lines);
    EXPECT_FALSE(lines.read_failed());
    EXPECT_FALSE(lines.next().has_value());
  }
}

}  // namespace
}  // namespace orzu::cli
