// SearchEngine's output operations over a small fixture dictionary.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "engine/search_engine.h"
#include "testing/fixture_database.h"

namespace orzu {
namespace {

class EngineOutput : public ::testing::Test {
 protected:
  EngineOutput() {
    fixture_.exec(
        "insert into abbreviation values"
        " (1, 'pop.', 'popular'), (1, 'înv.', ''), (1, 'rar', NULL),"
        " (2, 'pop.', 'popular, în graiul sursei 2'),"
        " (1, '2x', 'unu'), (12, 'x', 'doisprezece'), (-3, 'neg.', 'negativ'),"
        " (1, 'ş.a.', 'şi altele');");
  }

  SearchEngine engine(SearchOptions options = {}) {
    return SearchEngine(fixture_.connection(), std::move(options));
  }

  test::FixtureDatabase fixture_;
};

TEST_F(EngineOutput, ExpandsFromTheSourcesTable) {
  SearchEngine output = engine();
  const std::tuple<std::string, int32_t, std::string> cases[] = {
      {"pop.", 1, "popular"}, {"pop.", 2, "popular, în graiul sursei 2"},
      {"pop.", 3, "pop."},    {"înv.", 1, "înv."},  // an empty description
      {"rar", 1, "rar"},                            // a NULL description
      {"2x", 1, "unu"},       {"x", 12, "doisprezece"},
      {"x", 1, "x"},          {"neg.", -3, "negativ"},
  };
  for (const auto& [abbreviation, source, expected] : cases) {
    SCOPED_TRACE(abbreviation + " of " + std::to_string(source));
    EXPECT_EQ(output.expand_abbreviation(abbreviation, source), expected);
  }
}

// The database is read once per source and abbreviation in one engine: a
// change made after the first look-up is not seen by that engine, only by a
// new one.
TEST_F(EngineOutput, CachesAnswersForTheEnginesLifetime) {
  SearchEngine first = engine();
  EXPECT_EQ(first.expand_abbreviation("pop.", 1), "popular");
  EXPECT_EQ(first.expand_abbreviation("reg.", 1), "reg.");
  fixture_.exec(
      "update abbreviation set description = 'schimbat' where abbrev = 'pop.';"
      "insert into abbreviation values (1, 'reg.', 'regional');");
  EXPECT_EQ(first.expand_abbreviation("pop.", 1), "popular");
  EXPECT_EQ(first.expand_abbreviation("reg.", 1), "reg.");
  EXPECT_EQ(first.expand_abbreviation("pop.", 2), "schimbat");

  SearchEngine second = engine();
  EXPECT_EQ(second.expand_abbreviation("pop.", 1), "schimbat");
  EXPECT_EQ(second.expand_abbreviation("reg.", 1), "regional");
}

TEST_F(EngineOutput, FormatsInTheChosenAbbreviationModeAndForm) {
  struct Case {
    std::string abbreviations;
    std::string diacritic_form;
    std::string alphabet;
    int32_t source;
    std::string expected;
  };
  const std::string body = "@ŞCOALĂ@ #pop.# veche, #ş.a.#, #reg.# ^2 ş ș";
  const Case cases[] = {
      {"none", "sedila", "all", 1, "ŞCOALĂ veche, 2 ş ş"},
      {"original", "sedila", "all", 1, "ŞCOALĂ pop. veche, ş.a., reg. 2 ş ş"},
      {"expanded", "sedila", "all", 1, "ŞCOALĂ popular veche, şi altele, reg. 2 ş ş"},
      {"expanded", "comma", "all", 2, "ȘCOALĂ popular, în graiul sursei 2 veche, ș.a., reg. 2 ș ș"},
      {"expanded", "sedila", "en", 1, "SCOALA popular veche, si altele, reg. 2 s s"},
      {"Expanded", "sedila", "all", 1, "ŞCOALĂ veche, 2 ş ş"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.abbreviations + " " + c.diacritic_form + " " + c.alphabet);
    SearchOptions options;
    options.abbreviations = c.abbreviations;
    options.diacritic_form = c.diacritic_form;
    options.alphabet = c.alphabet;
    EXPECT_EQ(engine(options).format_definition(body, c.source), c.expected);
  }
}

TEST_F(EngineOutput, ShortensWhenTheSimilarOptionsAreBothSet) {
  SearchOptions options;
  options.truncate_length = 5;
  options.truncate_simple = true;  // no search has run: no flag is set
  EXPECT_EQ(engine(options).format_definition("abcdefgh", 1), "abcdefgh");
  options.similar_fallback = true;
  options.truncate_similar = true;
  EXPECT_EQ(engine(options).format_definition("abcdefgh", 1), "abcde");
  EXPECT_EQ(engine(options).format_definition("abcde", 1), "abcde");
}

TEST_F(EngineOutput, AppliesTheOutputForm) {
  SearchOptions options;
  options.diacritic_form = "comma";
  options.alphabet = "ro";
  EXPECT_EQ(engine(options).apply_output_diacritics("Müller ştie"), "Muller știe");
  EXPECT_EQ(engine().apply_output_diacritics("școală"), "şcoală");
  // Words that are not accepted count as the defaults.
  options.diacritic_form = "Comma";
  options.alphabet = "RO";
  EXPECT_EQ(engine(options).apply_output_diacritics("Müller școală"), "Müller şcoală");
}

TEST(EngineOutputWithoutTables, FailsOnlyWhenAnAbbreviationMustBeRead) {
  test::FixtureDatabase empty(false);
  SearchOptions options;
  options.abbreviations = "expanded";
  SearchEngine engine(empty.connection(), options);
  EXPECT_EQ(engine.format_definition("fără abrevieri", 1), "fără abrevieri");
  try {
    engine.format_definition("#pop.#", 1);
    FAIL() << "expected the prepare failure";
  } catch (const std::runtime_error& error) {
    const std::string message = error.what();
    EXPECT_EQ(message.rfind("sqlite3_prepare_v2 failed: ", 0), 0u) << message;
    EXPECT_NE(
        message.find(" -- select description from abbreviation where source_id=? and abbrev=?"),
        std::string::npos)
        << message;
  }
}

}  // namespace
}  // namespace orzu
