#include "tools/dictionary_builder/dictionary_text.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/tests/database_reader.h"

namespace orzu::builder {
namespace {

using ::testing::ElementsAre;

std::vector<std::string> problems_of(std::vector<TextInput> inputs) {
  try {
    parse_dictionary_text(inputs);
  } catch (const TextFormatError& error) {
    return error.messages();
  }
  return {};
}

std::vector<std::string> problems_of(const std::string& text) {
  return problems_of({TextInput{"d.txt", text}});
}

constexpr const char* kHeader =
    "[sources]\n"              // line 1
    "1 | DVR | Velmora\n"      // line 2
    "[users]\n"                // line 3
    "1 | ana\n"                // line 4
    "[lexemes]\n"              // line 5
    "1 | casă | casă, case\n"  // line 6
    "2 | mare | mare\n"        // line 7
    "3 | mare | mare, mări\n"  // line 8
    "[definitions]\n";         // line 9; the case's own text starts at line 10

TEST(DictionaryText, ReadsEverySectionAndResolvesHeadwords) {
  const std::string text =
      "\xEF\xBB\xBF# a comment\r\n"
      "[definitions]\r\n"
      "5 | 1 | 1 | casă, 3 | @CASĂ@ #s. f.# a | b\r\n"
      "[lexemes]\n"
      "  # an indented comment\n"
      "1 | casă | Casă, CASE\n"
      "3 | Ţară | ţară\n"
      "[sources]\n"
      "1 | DVŢ | Dicţionar | vechi\n"
      "[abbreviations]\n"
      "1 | s. f. |\n"
      "[users]\n"
      "1 | ana\n";
  const std::vector<TextInput> inputs = {{"d.txt", text}};
  const DictionaryText dictionary = parse_dictionary_text(inputs);

  ASSERT_EQ(dictionary.definitions.size(), 1u);
  const DefinitionRecord& definition = dictionary.definitions[0];
  EXPECT_EQ(definition.id, 5);
  EXPECT_EQ(definition.body, "@CASĂ@ #s. f.# a | b");
  EXPECT_THAT(definition.lexeme_ids, ElementsAre(1, 3));

  ASSERT_EQ(dictionary.lexemes.size(), 2u);
  EXPECT_EQ(dictionary.lexemes[1].headword, "Ţară");  // kept as written
  ASSERT_EQ(dictionary.lexemes[0].forms.size(), 2u);
  EXPECT_EQ(dictionary.lexemes[0].forms[0].inflection_dia, "casă");
  EXPECT_EQ(dictionary.lexemes[0].forms[0].inflection, "casa");
  EXPECT_EQ(dictionary.lexemes[0].forms[1].inflection_dia, "case");
  EXPECT_EQ(dictionary.lexemes[1].forms[0].inflection_dia, "țară");
  EXPECT_EQ(dictionary.lexemes[1].forms[0].inflection, "tara");

  ASSERT_EQ(dictionary.sources.size(), 1u);
  EXPECT_EQ(dictionary.sources[0].name, "Dicţionar | vechi");
  ASSERT_EQ(dictionary.abbreviations.size(), 1u);
  EXPECT_EQ(dictionary.abbreviations[0].abbrev, "s. f.");
  EXPECT_EQ(dictionary.abbreviations[0].description, "");
  ASSERT_EQ(dictionary.users.size(), 1u);
}

struct ProblemCase {
  std::string text;  // appended to kHeader
  std::string message;
};

TEST(DictionaryText, ReportsEachProblemWithItsFileAndLine) {
  const ProblemCase cases[] = {
      {"[surse]",
       "d.txt:10: unknown section [surse]; the sections are [sources], [users], "
       "[abbreviations], [lexemes] and [definitions]"},
      {"[sources", "d.txt:10: a section header is a name between brackets, such as [lexemes]"},
      {"5 | 1 | 1 | casă",
       "d.txt:10: expected 5 fields separated by '|' "
       "(id | source id | user id | lexemes | body)"},
      {"x | 1 | 1 | casă | corp",
       "d.txt:10: definition id 'x' is not a whole number from "
       "-9223372036854775808 to 9223372036854775807"},
      {"5 | 99999999999 | 1 | casă | corp",
       "d.txt:10: source id '99999999999' is not a whole number from -2147483648 to 2147483647"},
      {"5 | 1 | 1 | casă | ", "d.txt:10: empty definition body"},
      {"5 | 1 | 1 | casă,  | corp", "d.txt:10: empty entry in the list of lexemes"},
      {"5 | 1 | 1 | casă | a\n5 | 1 | 1 | casă | b",
       "d.txt:11: definition 5 is already defined at line 10"},
      {"5 | 2 | 1 | casă | corp", "d.txt:10: unknown source 2"},
      {"5 | 1 | 2 | casă | corp", "d.txt:10: unknown user 2"},
      {"5 | 1 | 1 | cas | corp", "d.txt:10: unknown headword 'cas'"},
      {"5 | 1 | 1 | 4 | corp", "d.txt:10: unknown lexeme 4"},
      {"5 | 1 | 1 | mare | corp",
       "d.txt:10: headword 'mare' names 2 lexemes (2, 3); name one by its id"},
      {"5 | 1 | 1 | casă, 1 | corp", "d.txt:10: lexeme 1 is listed twice"},
      {"5 | 1 | 1 | casă | \xC3(", "d.txt:10: invalid UTF-8 at byte 21 of the line"},
      {"5 | 1 | 1 | casă | \xED\xA0\x80", "d.txt:10: invalid UTF-8 at byte 21 of the line"},
      {"[sources]\n1 | A | B", "d.txt:11: source 1 is already defined at line 2"},
      {"[sources]\n2 |  | B", "d.txt:11: empty short name"},
      {"[users]\n2 | ", "d.txt:11: empty user name"},
      {"[lexemes]\n4 | casă | casă, , case", "d.txt:11: empty form in the list of forms"},
      {"[lexemes]\n4 | casă | ", "d.txt:11: lexeme 4 has no forms"},
      {"[lexemes]\n4 |  | casă", "d.txt:11: empty headword"},
      {"[abbreviations]\n1 | s. f.",
       "d.txt:11: expected 3 fields separated by '|' "
       "(source id | abbreviation | description)"},
      {"[abbreviations]\n1 | #s.# | x",
       "d.txt:11: an abbreviation cannot hold '#', which marks it in the bodies"},
      {"[abbreviations]\n1 | s. | x\n1 | s. | y",
       "d.txt:12: abbreviation 's.' of source 1 is already defined at line 11"},
      {"[abbreviations]\n3 | s. | x", "d.txt:11: unknown source 3"},
  };
  for (const ProblemCase& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_THAT(problems_of(kHeader + c.text), ElementsAre(c.message));
  }
}

TEST(DictionaryText, NamesTheFileOfEachProblemAndStartsEachFileOutsideASection) {
  const std::vector<std::string> problems =
      problems_of({{"a.txt", kHeader}, {"b.txt", "\n5 | 1 | 1 | casă | corp\n"}});
  EXPECT_THAT(problems,
              ElementsAre("b.txt:2: text before the first section header, such as [sources]"));
}

TEST(DictionaryText, StopsAfterTheLimitOfProblems) {
  std::string text = "[users]\n";
  for (int k = 0; k < 80; ++k) text += "x | y\n";
  const std::vector<std::string> problems = problems_of(text);
  ASSERT_EQ(problems.size(), kMaxReportedProblems + 1);
  EXPECT_EQ(problems.back(), "too many problems; stopped reading");
}

TEST(DictionaryText, ReportsAFileThatCannotBeRead) {
  test::ScratchPath missing;
  try {
    read_dictionary_file(missing.path());
    ADD_FAILURE() << "no error";
  } catch (const TextFormatError& error) {
    const std::u8string name = missing.path().u8string();
    EXPECT_EQ(error.what(), std::string(name.begin(), name.end()) + ": cannot read: no such file");
  }
}

}  // namespace
}  // namespace orzu::builder
