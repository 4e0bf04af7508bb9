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

// The warnings of one text, as listed, and the dictionary read.
struct Warned {
  std::vector<std::string> messages;
  TextWarnings warnings;
  DictionaryText dictionary;
};

Warned warnings_of(const std::string& text) {
  Warned result;
  const std::vector<TextInput> inputs = {{"d.txt", text}};
  result.dictionary = parse_dictionary_text(inputs, &result.warnings);
  for (const TextWarning& warning : result.warnings.list) {
    result.messages.push_back(warning.message);
  }
  return result;
}

constexpr const char* kWarningHeader =
    "[sources]\n"               // line 1
    "1 | DVR | Velmora\n"       // line 2
    "[users]\n"                 // line 3
    "1 | ana\n"                 // line 4
    "[abbreviations]\n"         // line 5
    "1 | s. f. | substantiv\n"  // line 6
    "[lexemes]\n"               // line 7
    "1 | casă | casă, case\n";  // line 8; the case's own text starts at line 9

TEST(DictionaryText, WarnsAtTheLineOfEachFindingAndCountsEachKind) {
  struct Case {
    const char* text;
    std::vector<std::string> messages;
    WarningKind kind;
  };
  const Case cases[] = {
      {"2 | masă | masă, Masă, MASĂ, mese",
       {"d.txt:9: warning: form 'Masă' of lexeme 2 is the same row as 'masă' (after case and "
        "cedilla/comma-below normalisation); the repeat is dropped [duplicate-form]",
        "d.txt:9: warning: form 'MASĂ' of lexeme 2 is the same row as 'masă' (after case and "
        "cedilla/comma-below normalisation); the repeat is dropped [duplicate-form]"},
       WarningKind::duplicate_form},
      {"2 | țară | țară, ţară",
       {"d.txt:9: warning: form 'ţară' of lexeme 2 is the same row as 'țară' (after case and "
        "cedilla/comma-below normalisation); the repeat is dropped [duplicate-form]"},
       WarningKind::duplicate_form},
      {"2 | de-a | de-a, dea",
       {"d.txt:9: warning: form 'de-a' of lexeme 2 holds a hyphen, which a look-up never sends: "
        "only an explicit engine query can reach it [unmatchable-form]"},
       WarningKind::unmatchable_form},
      {"2 | a fi | a fi, fi",
       {"d.txt:9: warning: form 'a fi' of lexeme 2 holds a blank, which a look-up never sends: "
        "only an explicit engine query can reach it [unmatchable-form]"},
       WarningKind::unmatchable_form},
      {"2 | masă | mese, mesele",
       {"d.txt:9: warning: headword 'masă' of lexeme 2 is not among its forms "
        "[headword-not-a-form]"},
       WarningKind::headword_not_a_form},
      {"[definitions]\n5 | 1 | 1 | casă | @CASĂ@ #s. f.# #pop.# vorbă #pop.#",
       {"d.txt:10: warning: definition 5 marks '#pop.#', which source 1 does not list: it cannot "
        "expand [unlisted-abbreviation]"},
       WarningKind::unlisted_abbreviation},
      {"[definitions]\n5 | 1 | 1 | casă | @CASĂ #s. f.# $a$ b%",
       {"d.txt:10: warning: the body of definition 5 has an odd number of '@' "
        "[unbalanced-markup]",
        "d.txt:10: warning: the body of definition 5 has an odd number of '%' "
        "[unbalanced-markup]"},
       WarningKind::unbalanced_markup},
      {"[definitions]\n5 | 1 | 1 | casă | casă # m^{3",
       {"d.txt:10: warning: the body of definition 5 has a '#' without a partner on its line "
        "[unbalanced-markup]",
        "d.txt:10: warning: the body of definition 5 has '^{' without its '}' "
        "[unbalanced-markup]"},
       WarningKind::unbalanced_markup},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const Warned warned = warnings_of(kWarningHeader + std::string(c.text));
    EXPECT_EQ(warned.messages, c.messages);
    EXPECT_GE(warned.warnings.counts[static_cast<std::size_t>(c.kind)], 1u);
    EXPECT_EQ(warned.warnings.total(), c.messages.size());
  }
}

TEST(DictionaryText, DropsDuplicateFormsAndKeepsEverythingElseItWarnsAbout) {
  const Warned warned = warnings_of(std::string(kWarningHeader) +
                                    "2 | Masă | Masă, masă, mese, de-a\n"
                                    "[definitions]\n"
                                    "5 | 1 | 1 | 2 | $masă #pop.#\n");
  ASSERT_EQ(warned.dictionary.lexemes.size(), 2u);
  std::vector<std::string> forms;
  for (const FormRecord& form : warned.dictionary.lexemes[1].forms) {
    forms.push_back(form.inflection_dia);
  }
  EXPECT_THAT(forms, ElementsAre("masă", "mese", "de-a"));
  EXPECT_EQ(warned.dictionary.lexemes[1].headword, "Masă");
  EXPECT_EQ(warned.dictionary.definitions.at(0).body, "$masă #pop.#");
  EXPECT_EQ(describe(warned.warnings),
            "4 warnings (1 duplicate form, 1 unmatchable form, 1 unlisted abbreviation, "
            "1 body with unbalanced markup)");
}

TEST(DictionaryText, AnAllowCommentSilencesTheNamedKindsForTheNextRecordOnly) {
  const Warned warned = warnings_of(std::string(kWarningHeader) +
                                    "#  orzu-build: allow duplicate-form, unmatchable-form\n"
                                    "2 | masă | masă, Masă, mese-le\n"
                                    "3 | vas | vas, Vas\n"
                                    "[definitions]\n"
                                    "# orzu-build: allow unlisted-abbreviation\n"
                                    "\n"
                                    "5 | 1 | 1 | casă | @CASĂ@ #pop.#\n"
                                    "6 | 1 | 1 | casă | @CASĂ@ #pop.#\n");
  EXPECT_EQ(warned.warnings.allowed, 3u);
  EXPECT_THAT(warned.messages,
              ElementsAre(::testing::StartsWith("d.txt:11: warning: form 'Vas'"),
                          ::testing::StartsWith("d.txt:16: warning: definition 6 marks")));
  EXPECT_EQ(describe(warned.warnings),
            "2 warnings (1 duplicate form, 1 unlisted abbreviation), 3 allowed");
  EXPECT_EQ(describe(TextWarnings{}), "no warnings");

  EXPECT_THAT(problems_of(std::string(kWarningHeader) + "# orzu-build: allow typo\n"),
              ElementsAre("d.txt:9: unknown warning 'typo' to allow; the kinds are "
                          "duplicate-form, unmatchable-form, headword-not-a-form, "
                          "unlisted-abbreviation, unbalanced-markup"));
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
