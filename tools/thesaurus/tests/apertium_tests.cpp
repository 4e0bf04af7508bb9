// The analyser's forms and the Romanian-Spanish dictionary of apertium-es-ro,
// on listings written for these tests in lt-print's format (tests/
// analyser.att: a cyclic section, then one chain of states per path;
// tests/bilingual.att the same), and the converter with them on a small
// thesaurus excerpt (tests/forms_excerpt.dat).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tools/dictionary_builder/dictionary_text.h"
#include "tools/thesaurus/analyser_forms.h"
#include "tools/thesaurus/bilingual_dictionary.h"
#include "tools/thesaurus/thesaurus_dictionary.h"
#include "tools/thesaurus/thesaurus_file.h"
#include "tools/thesaurus/transducer_listing.h"

namespace orzu::thesaurus {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Pair;

std::vector<std::pair<std::string, std::string>> all_paths(std::string_view listing,
                                                           TransducerCounts& counts) {
  std::vector<std::pair<std::string, std::string>> paths;
  counts = for_each_path(
      listing, [](std::string_view input, std::string_view) { return input != "-"; },
      [&](const std::string& input, const std::string& output) {
        paths.emplace_back(input, output);
      });
  return paths;
}

TEST(TransducerListing, WalksEveryPathOfTheAcyclicSections) {
  // Two paths sharing a state, a tag symbol and an empty one; a refused arc
  // whose two paths are only counted; a cyclic section; malformed lines.
  const std::string listing =
      "0\t1\ta\ta\t0.000000\t\n"
      "1\t2\tε\t<n>\t0.000000\t\n"
      "1\t3\tb\tb\t0.000000\t\n"
      "2\t0.000000\n"
      "3\t0.000000\n"
      "0\t4\t-\t-\t0.000000\t\n"
      "4\t5\tc\tc\t0.000000\t\n"
      "4\t0.000000\n"
      "5\t0.000000\n"
      "--\n"
      "0\t1\tx\tx\t0.000000\t\n"
      "1\t0\ty\ty\t0.000000\t\n"
      "1\t0.000000\n"
      "--\n"
      "not a line\n"
      "0\t4294967295\ta\ta\t0.000000\t\n";
  TransducerCounts counts;
  EXPECT_THAT(all_paths(listing, counts), ElementsAre(Pair("a", "a<n>"), Pair("ab", "ab")));
  EXPECT_EQ(counts.sections, 2u);
  EXPECT_EQ(counts.cyclic_sections, 1u);
  EXPECT_EQ(counts.paths, 2u);
  EXPECT_EQ(counts.refused_paths, 2u);
  EXPECT_EQ(counts.malformed_lines, 2u);
  EXPECT_THAT(all_paths("", counts), IsEmpty());
}

TEST(AnalyserForms, KeepsOneWordAnalysesByLemmaAndWordClass) {
  AnalyserCounts counts;
  const AnalyserForms analyser =
      read_analyser_forms(read_whole_file(ORZU_ANALYSER_LISTING), counts);
  const auto forms = [&](const char* lemma, WordClass word_class) {
    const std::vector<std::string>* found = analyser.forms_of(lemma, word_class);
    return found == nullptr ? std::vector<std::string>{} : *found;
  };
  EXPECT_THAT(forms("om", WordClass::nominal), ElementsAre("om", "oameni"));
  // vblex and vbser are one class; the clitic group is not walked.
  EXPECT_THAT(forms("fi", WordClass::verb), ElementsAre("fi", "sunt", "este", "fim", "fiind"));
  EXPECT_THAT(forms("fi", WordClass::nominal), IsEmpty());
  EXPECT_THAT(forms("alb", WordClass::nominal), ElementsAre("alb", "albă"));
  // The feminine of a masculine noun goes to its own lemma as well.
  EXPECT_THAT(forms("frate", WordClass::nominal), ElementsAre("frate", "soră", "surori"));
  EXPECT_THAT(forms("soră", WordClass::nominal), ElementsAre("soră", "surori"));
  // Cedilla letters read as comma-below ones.
  EXPECT_THAT(forms("știință", WordClass::nominal), ElementsAre("știință"));
  // A lemma that is none of its own forms is an analyser error.
  EXPECT_THAT(forms("trge", WordClass::verb), IsEmpty());
  EXPECT_TRUE(analyser.knows_form("cîine"));
  EXPECT_TRUE(analyser.knows_form("trag"));  // a word, whatever its lemma
  EXPECT_FALSE(analyser.knows_form("lemncâinesc"));

  EXPECT_EQ(counts.several_words, 2u);  // 'fiindu-i', 'de pază'
  EXPECT_EQ(counts.names, 1u);          // 'Zimbabwe'
  EXPECT_EQ(counts.wrong_lemmas, 1u);
  EXPECT_EQ(counts.wrong_lemma_forms, 1u);
  EXPECT_EQ(counts.feminine_forms, 2u);
  EXPECT_EQ(counts.cyclic_sections, 1u);
  EXPECT_EQ(counts.analyses, 17u);
  EXPECT_EQ(counts.lemmas, 7u);
}

TEST(BilingualDictionary, GivesOneEntryPerLemmaAndPartOfSpeech) {
  BilingualCounts counts;
  const std::vector<BilingualEntry> entries =
      read_bilingual_dictionary(read_whole_file(ORZU_BILINGUAL_LISTING), counts);
  std::vector<std::string> read;
  for (const BilingualEntry& entry : entries) {
    std::string text = entry.lemma + " " + std::string(entry.part_of_speech.abbreviation);
    for (const std::string& equivalent : entry.equivalents) text += " | " + equivalent;
    read.push_back(text);
  }
  EXPECT_THAT(read, ElementsAre("ploaie s. | lluvia | aguacero", "fi vb. | ser | estar",
                                "încremeni vb. | quedar de piedra"));
  EXPECT_EQ(counts.pairs, 8u);
  EXPECT_EQ(counts.phrases, 2u);  // 'până și', 'mass-media'
  EXPECT_EQ(counts.names, 1u);    // 'România'
}

// The hunspell entries of the excerpt: none for 'om' and 'fi' but hunspell's
// false 'fiesc/I', which makes FI look like a verb in -esc; the plant name
// 'lemn-câinesc' glued, as hunspell has it; the forms of 'câine'.
const realistic::WordList kWords = {
    {"fiesc",
     {"fiesc", "fiești", "fiește", "fi", "find", "fit", "fiam", "fiai", "fia", "fiau", "fisem"},
     "I"},
    {"lemncâinesc", {"lemncâinesc", "lemncâinești"}, "I"},
    {"lemn", {"lemn", "lemne"}, "C"},
    {"câinesc", {"câinesc", "câinească"}, "Q"},
    {"câine", {"câine", "câinele", "câini"}, "A"},
};

struct ConvertedWithApertium {
  AnalyserCounts analyser_counts;
  AnalyserForms analyser;
  BilingualCounts bilingual_counts;
  std::vector<BilingualEntry> bilingual;
  ConvertedDictionary dictionary;

  explicit ConvertedWithApertium(bool with_apertium) {
    analyser = read_analyser_forms(read_whole_file(ORZU_ANALYSER_LISTING), analyser_counts);
    bilingual =
        read_bilingual_dictionary(read_whole_file(ORZU_BILINGUAL_LISTING), bilingual_counts);
    const std::string content = read_whole_file(ORZU_FORMS_EXCERPT);
    FurtherSources further;
    if (with_apertium) further = {&analyser, &bilingual};
    dictionary = convert_thesaurus(read_thesaurus(content, "forms_excerpt.dat"), kWords, further);
  }

  const TextLexeme& lexeme(const std::string& headword) const {
    for (const TextLexeme& lexeme : dictionary.lexemes) {
      if (lexeme.headword == headword) return lexeme;
    }
    throw std::runtime_error("no lexeme " + headword);
  }
  std::vector<std::string> bodies(const std::string& headword, int32_t source) const {
    std::vector<std::string> bodies;
    const int64_t id = lexeme(headword).id;
    for (const TextDefinition& definition : dictionary.definitions) {
      if (definition.lexeme_id == id && definition.source_id == source) {
        bodies.push_back(definition.body);
      }
    }
    return bodies;
  }
};

TEST(ThesaurusWithApertium, LinksTheAnalysersFormsAndTheOldSpelling) {
  const ConvertedWithApertium converted(true);
  EXPECT_THAT(converted.lexeme("om").forms, ElementsAre("om", "oameni"));
  // FI without hunspell's false 'fiesc' entry, with its real forms and the
  // old 'sînt'.
  EXPECT_THAT(converted.lexeme("fi").forms,
              ElementsAre("fi", "sunt", "este", "fim", "fiind", "sînt"));
  EXPECT_THAT(converted.lexeme("alb").forms, ElementsAre("alb", "albă"));
  EXPECT_THAT(converted.lexeme("soră").forms, ElementsAre("soră", "surori"));
  // hunspell's forms, the analyser's (its own 'cîine' among them), then the
  // old spelling of the rest.
  EXPECT_THAT(converted.lexeme("câine").forms,
              ElementsAre("câine", "câinele", "câini", "cîine", "cîinele", "cîini"));
  const ConversionCounts& counts = converted.dictionary.counts;
  EXPECT_EQ(counts.hunspell_entries_refused, 1u);
  EXPECT_EQ(counts.old_spellings, 5u);  // 'cîinele', 'cîini', 'sînt', 'cîinesc', 'cîinească'
}

TEST(ThesaurusWithApertium, KeepsCompoundsThatHunspellGluesOnlyWithTheAnalyser) {
  EXPECT_THAT(ConvertedWithApertium(true).bodies("păducel", 1),
              ElementsAre("@PĂDUCEL@ #s.# lemn-câinesc, gherghin"));
  EXPECT_THAT(ConvertedWithApertium(false).bodies("păducel", 1),
              ElementsAre("@PĂDUCEL@ #s.# lemncâinesc, gherghin"));
  // Without the analyser FI has the false forms, as before.
  EXPECT_THAT(ConvertedWithApertium(false).lexeme("fi").forms,
              ElementsAre("fi", "fiesc", "fiești", "fiește", "find", "fit", "fiam", "fiai", "fia",
                          "fiau", "fisem"));
}

TEST(ThesaurusWithApertium, PutsTheMainSenseFirstAndTheHeadwordForTildes) {
  const ConvertedWithApertium converted(true);
  // 'cotarlă' names 'câine' back: that meaning goes first.
  EXPECT_THAT(converted.bodies("câine", 1),
              ElementsAre("@CÂINE@ #s.# cotarlă, javră, potaie",
                          "@CÂINE@ #s.# #(reg.)# dulău, (câine de pază.)"));
  EXPECT_EQ(converted.dictionary.counts.meanings_reordered, 1u);
}

TEST(ThesaurusWithApertium, AddsTheRomanianSpanishDictionaryAsASecondSource) {
  const ConvertedWithApertium converted(true);
  EXPECT_THAT(converted.bodies("fi", 1), ElementsAre("@FI@ #vb.# exista, trăi"));
  EXPECT_THAT(converted.bodies("fi", 2), ElementsAre("@FI@ #vb.# ser, estar"));
  // Words the thesaurus lacks get lexemes of their own, with their forms.
  EXPECT_THAT(converted.bodies("ploaie", 2), ElementsAre("@PLOAIE@ #s.# lluvia, aguacero"));
  EXPECT_THAT(converted.bodies("încremeni", 2), ElementsAre("@ÎNCREMENI@ #vb.# quedar de piedra"));
  EXPECT_EQ(converted.dictionary.counts.bilingual_lexemes, 2u);
  EXPECT_EQ(converted.dictionary.counts.bilingual_definitions, 3u);

  std::ostringstream text;
  write_dictionary_text(converted.dictionary, text);
  const std::vector<builder::TextInput> inputs = {{"sinonime.orzu.txt", text.str()}};
  builder::TextWarnings warnings;
  const builder::DictionaryText parsed = builder::parse_dictionary_text(inputs, &warnings);
  EXPECT_EQ(builder::describe(warnings), "no warnings");
  ASSERT_EQ(parsed.sources.size(), 2u);
  EXPECT_EQ(parsed.sources[1].name, "Dicționar român–spaniol");
  std::vector<std::string> abbreviations;
  for (const builder::AbbreviationRecord& record : parsed.abbreviations) {
    abbreviations.push_back(std::to_string(record.source_id) + " " + record.abbrev);
  }
  EXPECT_THAT(abbreviations, ElementsAre("1 adj.", "1 s.", "1 vb.", "2 s.", "2 vb.", "1 (fam.)",
                                         "1 (pop.)", "1 (reg.)"));
}

}  // namespace
}  // namespace orzu::thesaurus
