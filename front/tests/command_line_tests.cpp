#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "front/cli/command_line.h"
#include "front/cli/orzu_command.h"
#include "front/tests/front_fixture.h"

namespace orzu::cli {
namespace {

using front_testing::DatabasePathVariable;
using orzu::test::FixtureDatabase;

struct CommandRun {
  int status;
  std::string out;
  std::string err;
};

CommandRun run(std::vector<std::string> words) {
  words.insert(words.begin(), "orzu");
  std::vector<const char*> argv;
  for (const std::string& word : words) argv.push_back(word.c_str());
  std::ostringstream out;
  std::ostringstream err;
  const int status = run_orzu(static_cast<int>(argv.size()), argv.data(), out, err);
  return {status, out.str(), err.str()};
}

ParseOutcome parse(std::vector<std::string> words) {
  words.insert(words.begin(), "orzu");
  std::vector<const char*> argv;
  for (const std::string& word : words) argv.push_back(word.c_str());
  return parse_command_line(static_cast<int>(argv.size()), argv.data());
}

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

TEST(CommandLine, DbAndRawAreNotArguments) {
  const ParseOutcome outcome = parse({"search", "--raw", "--db", "/tmp/d", "ca*"});
  ASSERT_TRUE(outcome.command_line.has_value());
  EXPECT_TRUE(outcome.command_line->raw);
  EXPECT_EQ(outcome.command_line->database_path, "/tmp/d");
  EXPECT_EQ(outcome.command_line->positions[0], PositionValue("ca*"));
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
      {{"search", "--source", "unu", "x"}, "'unu' is not a whole number"},
      {{"search", "--max", "99999999999", "x"}, "--max: '99999999999' is not a whole number"},
      {{"search", "--bogus", "x"}, "--bogus"},
      {{"search"}, "TEXT"},
      {{"search", "a", "b"}, "b"},
      {{"dictionaries", "--order", "dictionary"}, "--order"},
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

TEST(CommandLine, HelpDocumentsEveryOption) {
  const CommandRun search = run({"search", "--help"});
  EXPECT_EQ(search.status, kExitFound);
  for (const char* part : {"--db",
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
                           "original_all"}) {
    EXPECT_NE(search.out.find(part), std::string::npos) << part;
  }
  const CommandRun dictionaries = run({"dictionaries", "--help"});
  EXPECT_EQ(dictionaries.status, kExitFound);
  EXPECT_NE(dictionaries.out.find("--diacritics"), std::string::npos);
  const CommandRun main = run({"--help"});
  EXPECT_EQ(main.status, kExitFound);
  EXPECT_NE(main.out.find("VELMORAORZU_DB_PATH"), std::string::npos);
}

TEST(CommandLine, ExitStatusFollowsTheAnswer) {
  struct Case {
    Command command;
    std::string answer;
    int status;
  };
  const Case cases[] = {
      {Command::search, "Clădire.\nDEX\n\n", kExitFound},
      {Command::search, "Cuvântul căutat nu a fost găsit.", kExitNotFound},
      {Command::search, "Textul căutat nu a fost găsit în corpul definiţiilor.", kExitNotFound},
      {Command::search, "Eroare: Nu a fost specificat nici un text", kExitNotFound},
      {Command::search, "Nu s-a putut deschide baza de date: /x/orzu", kExitDatabaseUnavailable},
      // A definition that happens to start like the message is still a definition.
      {Command::search, "Nu s-a putut deschide baza de date: x\nDEX\n\n", kExitFound},
      {Command::dictionaries, "1, DEX, Dicţionar\n", kExitFound},
      {Command::dictionaries, "", kExitFound},
      {Command::dictionaries, "Nu s-a putut deschide baza de date: /x/orzu",
       kExitDatabaseUnavailable},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    EXPECT_EQ(exit_status_for_answer(c.command, c.answer), c.status);
  }
}

TEST(OrzuCommand, RunsThroughTheComponent) {
  FixtureDatabase fixture;
  front_testing::fill_small_dictionary(fixture);
  const std::string db = fixture.path_utf8();
  const std::string missing = orzu::test::unique_temporary_path("missing").string();
  struct Case {
    std::vector<std::string> words;
    CommandRun expected;
  };
  const Case cases[] = {
      {{"search", "--db", db, "casă"}, {kExitFound, front_testing::kCasaAnswer, ""}},
      {{"search", "--db", db, "--source", "2", "casă"},
       {kExitNotFound, "Cuvântul căutat nu a fost găsit.", ""}},
      {{"search", "--db", db, ""},
       {kExitNotFound, "Eroare: Nu a fost specificat nici un text", ""}},
      {{"search", "--db", db, "--definitions", "zzz"},
       {kExitNotFound, "Textul căutat nu a fost găsit în corpul definiţiilor.", ""}},
      {{"search", "--db", db, "cuv:1"}, {kExitNotFound, "Cuvântul căutat nu a fost găsit.", ""}},
      {{"search", "--db", db, "--raw", "cuv:1"}, {kExitFound, front_testing::kCasaAnswer, ""}},
      {{"search", "--db", missing, "casă"},
       {kExitDatabaseUnavailable, "Nu s-a putut deschide baza de date: " + missing, ""}},
      {{"dictionaries", "--db", db}, {kExitFound, front_testing::kDictionaryList, ""}},
      {{"dictionaries", "--db", missing},
       {kExitDatabaseUnavailable, "Nu s-a putut deschide baza de date: " + missing, ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.words));
    const CommandRun result = run(c.words);
    EXPECT_EQ(result.status, c.expected.status);
    EXPECT_EQ(result.out, c.expected.out);
    EXPECT_EQ(result.err, c.expected.err);
  }
}

TEST(OrzuCommand, InternalErrorPrintsTheDescription) {
  FixtureDatabase without_tables(false);
  const CommandRun result = run({"dictionaries", "--db", without_tables.path_utf8()});
  EXPECT_EQ(result.status, kExitInternalError);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, "Eroare interna in Velmora.ORZU.\n");
}

TEST(OrzuCommand, DbActsForOneRunOnly) {
  FixtureDatabase fixture;
  front_testing::fill_small_dictionary(fixture);
  const DatabasePathVariable variable(std::string("/nowhere/orzu"));
  EXPECT_EQ(run({"dictionaries", "--db", fixture.path_utf8()}).status, kExitFound);
  EXPECT_STREQ(std::getenv("VELMORAORZU_DB_PATH"), "/nowhere/orzu");
  const CommandRun without = run({"dictionaries"});
  EXPECT_EQ(without.status, kExitDatabaseUnavailable);
  EXPECT_EQ(without.out, "Nu s-a putut deschide baza de date: /nowhere/orzu");
}

}  // namespace
}  // namespace orzu::cli
