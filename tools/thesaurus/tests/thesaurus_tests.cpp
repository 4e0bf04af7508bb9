// The thesaurus converter on a small excerpt written for these tests
// (tests/excerpt.dat: a few entries in the mythes format, each line made to
// exercise one or more clean-up rules) and a hand-made word list.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tools/dictionary_builder/dictionary_text.h"
#include "tools/thesaurus/labels.h"
#include "tools/thesaurus/thesaurus_dictionary.h"
#include "tools/thesaurus/thesaurus_file.h"

namespace orzu::thesaurus {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// The hunspell entries the excerpt needs: an adjective with a prefixed form,
// a verb whose stem is not its infinitive (with a prefixed and a clitic
// form), a noun with a capitalised form, and the words the hyphen and accent
// rules look up.
const realistic::WordList kWords = {
    {"frumos", {"frumos", "frumoasă", "frumoaselor", "nefrumos"}, "Qe"},
    {"cânt", {"cânt", "cânta", "cântă", "recânta", "cântându-l"}, "K"},
    {"cânt", {"cânt", "cânturi"}, "C"},
    {"casă", {"casă", "casa", "case", "Casei"}, "A"},
    {"plăcut", {"plăcut", "plăcută"}, "Q"},
};

ConvertedDictionary converted_excerpt() {
  const std::string content = read_whole_file(ORZU_THESAURUS_EXCERPT);
  return convert_thesaurus(read_thesaurus(content, "excerpt.dat"), kWords);
}

std::vector<std::string> bodies_of(const ConvertedDictionary& dictionary, int64_t lexeme) {
  std::vector<std::string> bodies;
  for (const TextDefinition& definition : dictionary.definitions) {
    if (definition.lexeme_id == lexeme) bodies.push_back(definition.body);
  }
  return bodies;
}

TEST(ThesaurusFile, ReadsEntriesAndMeaningsAsWritten) {
  const Thesaurus thesaurus =
      read_thesaurus("UTF-8\r\ncasă|2\r\n(subst)|locuință| (rar) bordei\r\ns    \r\n\nx|0\n", "t");
  ASSERT_EQ(thesaurus.entries.size(), 2u);
  const ThesaurusEntry& casa = thesaurus.entries[0];
  EXPECT_EQ(casa.headword, "casă");
  EXPECT_EQ(casa.line, 2u);
  ASSERT_EQ(casa.meanings.size(), 2u);
  EXPECT_EQ(casa.meanings[0].part_of_speech, "(subst)");
  EXPECT_THAT(casa.meanings[0].synonyms, ElementsAre("locuință", " (rar) bordei"));
  EXPECT_EQ(casa.meanings[1].line, 4u);
  EXPECT_EQ(casa.meanings[1].part_of_speech, "s    ");
  EXPECT_TRUE(casa.meanings[1].synonyms.empty());
  EXPECT_TRUE(thesaurus.entries[1].meanings.empty());
}

TEST(ThesaurusFile, ReportsTheFirstStructuralFaultWithItsLine) {
  const struct {
    const char* content;
    const char* message;
  } cases[] = {
      {"", "t:0: the first line must name the encoding UTF-8"},
      {"ISO8859-2\ncasă|1\n", "t:1: the first line must name the encoding UTF-8"},
      {"UTF-8\ncasă\n", "t:2: expected an entry line 'headword|number of meanings'"},
      {"UTF-8\ncasă|x\n", "t:2: expected an entry line 'headword|number of meanings'"},
      {"UTF-8\ncasă|\n", "t:2: expected an entry line 'headword|number of meanings'"},
      {"UTF-8\ncasă|2\n(subst)|bordei\n",
       "t:3: the entry 'casă' of line 2 announces 2 meanings; the file ends after 1"},
      {"UTF-8\ncasă|1\n(subst)|\xC3(\n", "t:3: the line is not valid UTF-8"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.content);
    try {
      read_thesaurus(c.content, "t");
      ADD_FAILURE() << "no error";
    } catch (const ThesaurusFormatError& error) {
      EXPECT_STREQ(error.what(), c.message);
    }
  }
}

TEST(Labels, ReadsUsageLabelsAndPartsOfSpeech) {
  const struct {
    const char* text;
    const char* abbreviation;  // nullptr: not a label
    const char* description;
  } cases[] = {
      {"înv. și reg.", "înv. și reg.", "învechit și regional"},
      {"prin  nordul Mold.", "prin nordul Mold.", "prin nordul Moldovei"},
      {"Mold., Bucov. și Transilv.", "Mold., Bucov. și Transilv.",
       "Moldova, Bucovina și Transilvania"},
      {"Tran-silv.", "Transilv.", "Transilvania"},
      {"pop si fam.", "pop. și fam.", "popular și familiar"},
      {"astăzi rar", "astăzi rar", "astăzi rar"},
      {"se", nullptr, nullptr},
      {"Allium vineale", nullptr, nullptr},
      {"mai ales la", nullptr, nullptr},
      {"", nullptr, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto label = usage_label(c.text);
    if (c.abbreviation == nullptr) {
      EXPECT_FALSE(label);
      continue;
    }
    ASSERT_TRUE(label);
    EXPECT_EQ(label->abbreviation, c.abbreviation);
    EXPECT_EQ(label->description, c.description);
  }
  EXPECT_TRUE(is_broken_label("la    "));
  EXPECT_TRUE(is_broken_label("mai ales la"));
  EXPECT_FALSE(is_broken_label("local"));
  EXPECT_EQ(part_of_speech("subst")->abbreviation, "s.");
  EXPECT_EQ(part_of_speech("adi")->abbreviation, "adj.");
  EXPECT_EQ(part_of_speech("vb")->description, "verb");
  EXPECT_FALSE(part_of_speech("≠"));
}

TEST(ThesaurusDictionary, AppliesEveryCleanUpRuleToTheExcerpt) {
  const ConvertedDictionary dictionary = converted_excerpt();
  std::vector<std::string> headwords;
  for (const TextLexeme& lexeme : dictionary.lexemes) headwords.push_back(lexeme.headword);
  // One lexeme per (headword, part of speech); 'gol' has nothing left and
  // 'casă mare' is no word.
  EXPECT_THAT(headwords, ElementsAre("frumos", "cânta", "casă", "lunănouă", "lună", "încet"));

  EXPECT_THAT(bodies_of(dictionary, 1),
              ElementsAre("@FRUMOS@ #adj.# arătos, #(înv. și reg.)# chipos, plăcut, plăcută, "
                          "bun-simț",
                          "@FRUMOS@ #adj.# (frumos de lemn.), plăcut",
                          "@FRUMOS@ #adj.# #(pl.)# mândru, #(Transilv.)# mândrean"));
  EXPECT_THAT(bodies_of(dictionary, 2),
              ElementsAre("@CÂNTA@ #vb.# a-l cânta, #(rar)# doini, fredona"));
  // The meaning with more synonyms first.
  EXPECT_THAT(bodies_of(dictionary, 3),
              ElementsAre("@CASĂ@ #s.# #(reg.)# căsoaie, vitamina B, carré",
                          "@CASĂ@ #s.# locuință, #(prin nordul Mold.)# hodaie"));
  EXPECT_THAT(bodies_of(dictionary, 4), ElementsAre("@LUNĂ NOUĂ@ #s.# crai nou"));
  EXPECT_THAT(bodies_of(dictionary, 5), ElementsAre("@LUNĂ@ #s.# lună nouă, astru"));
  EXPECT_THAT(bodies_of(dictionary, 6), ElementsAre("@ÎNCET@ ≠ repede, domol"));

  const ConversionCounts& counts = dictionary.counts;
  const CleanupCounts& c = counts.cleanup;
  EXPECT_EQ(counts.entries, 9u);
  EXPECT_EQ(counts.meanings, 12u);
  EXPECT_EQ(c.part_of_speech_repaired, 3u);  // 'adi', 's    ', 's (reg.) căsoaie'
  EXPECT_EQ(c.without_part_of_speech, 1u);   // '≠ repede'
  EXPECT_EQ(c.markup_residue, 5u);           // '\\~ $', '*', ';', 'B_', '= astru'
  EXPECT_EQ(c.broken_labels, 2u);            // '(la    )', '(mai ales la    )'
  EXPECT_EQ(c.usage_labels, 7u);
  EXPECT_EQ(c.labels_moved, 1u);            // '(rar)' to 'doini'
  EXPECT_EQ(c.stress_accents, 1u);          // 'plă-cútă', once it is whole
  EXPECT_EQ(c.stress_accents_kept, 1u);     // 'carré'
  EXPECT_EQ(c.print_hyphens, 2u);           // 'plă-cut', 'plă-cútă'
  EXPECT_EQ(c.hyphens_kept, 2u);            // 'bun-simț', 'a-l'
  EXPECT_EQ(c.garbage_synonyms, 4u);        // ';', 'conj', '(la    )    ', ''
  EXPECT_EQ(c.repeated_synonyms, 2u);       // 'arătos' again, the headword 'frumos'
  EXPECT_EQ(c.empty_meanings, 1u);          // 'gol'
  EXPECT_EQ(counts.repeated_meanings, 1u);  // the third meaning of 'casă'
  EXPECT_EQ(counts.headwords_not_words, 1u);
  EXPECT_EQ(counts.entries_left_empty, 1u);
  EXPECT_EQ(counts.glued_headwords, 1u);     // 'lunănouă', shown as 'lună nouă'
  EXPECT_EQ(c.headword_tildes, 1u);          // '(~ de lemn.)'
  EXPECT_EQ(c.compound_hyphens, 0u);         // no analyser: the rule needs it
  EXPECT_EQ(counts.meanings_reordered, 1u);  // 'casă'
  EXPECT_EQ(counts.old_spellings, 3u);       // 'cînta', 'cînt', 'cîntă'
  EXPECT_EQ(counts.lexemes, 6u);
  EXPECT_EQ(counts.definitions, 9u);
  EXPECT_EQ(counts.lexemes_with_hunspell_forms, 3u);
  EXPECT_EQ(counts.forms, 16u);
  EXPECT_EQ(counts.abbreviations, 9u);
  EXPECT_THAT(describe(counts), HasSubstr("  print hyphens removed: 2\n"));
}

TEST(ThesaurusDictionary, GivesEachLexemeTheHunspellFormsOfItsPartOfSpeech) {
  const ConvertedDictionary dictionary = converted_excerpt();
  // The adjective without the prefixed 'nefrumos'; the verb from the entry
  // 'cânt/K' (not the noun 'cânt/C'), without 'recânta' and the clitic, and
  // in the old spelling; the noun in lower case; a headword unknown to
  // hunspell has only itself.
  EXPECT_THAT(dictionary.lexemes[0].forms, ElementsAre("frumos", "frumoasă", "frumoaselor"));
  EXPECT_THAT(dictionary.lexemes[1].forms,
              ElementsAre("cânta", "cânt", "cântă", "cînta", "cînt", "cîntă"));
  EXPECT_THAT(dictionary.lexemes[2].forms, ElementsAre("casă", "casa", "case", "casei"));
  EXPECT_THAT(dictionary.lexemes[3].forms, ElementsAre("lunănouă"));
}

TEST(ThesaurusDictionary, WritesATextThatBuildsWithoutWarnings) {
  const ConvertedDictionary dictionary = converted_excerpt();
  std::ostringstream text;
  write_dictionary_text(dictionary, text);
  const std::vector<builder::TextInput> inputs = {{"sinonime.orzu.txt", text.str()}};
  builder::TextWarnings warnings;
  const builder::DictionaryText parsed = builder::parse_dictionary_text(inputs, &warnings);
  EXPECT_EQ(builder::describe(warnings), "no warnings");
  ASSERT_EQ(parsed.sources.size(), 1u);
  EXPECT_EQ(parsed.sources[0].name, "Dicționar de sinonime");
  EXPECT_EQ(parsed.lexemes.size(), 6u);
  EXPECT_EQ(parsed.definitions.size(), 9u);
  std::vector<std::string> abbreviations;
  for (const builder::AbbreviationRecord& record : parsed.abbreviations) {
    abbreviations.push_back(record.abbrev + " = " + record.description);
  }
  // The usage labels in parentheses, in either mode.
  EXPECT_THAT(abbreviations,
              ElementsAre("adj. = adjectiv", "s. = substantiv", "vb. = verb",
                          "(Transilv.) = (Transilvania)", "(pl.) = (plural)",
                          "(prin nordul Mold.) = (prin nordul Moldovei)", "(rar) = (rar)",
                          "(reg.) = (regional)", "(înv. și reg.) = (învechit și regional)"));
}

TEST(ThesaurusDictionary, WritesHeadwordsInCapitals) {
  EXPECT_EQ(to_upper_text("țară șes ăîâ ţ ö élan"), "ȚARĂ ȘES ĂÎÂ Ţ Ö ÉLAN");
  EXPECT_EQ(to_upper_text("ł ž 1-2"), "Ł Ž 1-2");
}

}  // namespace
}  // namespace orzu::thesaurus
