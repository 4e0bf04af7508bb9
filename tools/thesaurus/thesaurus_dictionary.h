// The thesaurus as a dictionary: one source, "Dicționar de sinonime", whose
// lexemes are the thesaurus's headwords with the inflected forms of the
// hunspell word list, and whose definitions are its meanings.
//
// convert_thesaurus cleans every meaning (thesaurus_cleanup.h) and then:
//   - makes one lexeme per (headword, part of speech), in the order of first
//     appearance; meanings of a repeated entry join the lexeme. A lexeme is
//     made only when a meaning is left for it: an entry whose headword is not
//     a word (characters other than word characters) or whose meanings are
//     all dropped is a garbage entry and is counted.
//   - gives each lexeme its forms: the headword, then the forms of the
//     hunspell entries that match it. A verb matches the verb entries (affix
//     flags of the verb conjugations) among whose forms the headword is (the
//     infinitive is a form, not the stem: 'lupta' is a form of 'lupt/K');
//     any other part of speech matches the entries whose stem is the
//     headword, preferring entries without verb flags. Forms holding a
//     hyphen (clitics, 'dându-i') are left out, since no look-up can send
//     them, and so are the forms with a prefix ('re', 'ne', 'auto') that the
//     headword does not have. Forms are written in lower case, each once.
//   - writes one definition per meaning left:
//       @HEADWORD@ #adj.# arătos, atrăgător, #înv.# chipeș
//     the headword in capitals, the part of speech and every usage label as
//     an abbreviation of the source, the synonyms separated by commas. A
//     meaning that repeats an earlier one of its lexeme word for word is
//     dropped and counted.
//   - recognises headwords whose blank was lost: a headword that is no
//     hunspell form but equals a synonym of several words with its blanks and
//     hyphens taken out ('urzicămoartă', 'urzică moartă'). Its lexeme keeps
//     the headword as written, which is also its only form, so it matches
//     only as written; the bodies show the spelling with the blanks.
//
// With a morphological analyser (analyser_forms.h) it also:
//   - gives each lexeme the analyser's forms of its headword in the word
//     class of its part of speech (nouns and adjectives as one class); a
//     lexeme without a part of speech takes none;
//   - leaves out a hunspell verb entry that the analyser contradicts: when
//     the analyser knows the verb but fewer than a fifth of the entry's
//     forms are among its forms of that verb ('fiesc/I', whose 'find' and
//     'fit' were given to FI; 'cresc/I' given to CREA).
// Then, with or without it:
//   - adds the old spelling: for every form with 'â' after its first letter
//     the same form with 'î' ('câine' -> 'cîine'), and for the forms of the
//     verb FI that start with 'sunt' the old 'sînt' ('sîntem'); an old form
//     that is already a form of another lexeme or a hunspell word is left
//     out and counted, so that no current word gains a false friend;
//   - puts each lexeme's main sense first: its meanings ordered by how many
//     of their synonyms name the headword back among their own synonyms,
//     then by their number of synonyms, otherwise as the thesaurus has them;
//   - writes the usage labels in parentheses, as abbreviations '(pop.)'
//     expanding to '(popular)', so that every abbreviation mode reads well.
// With the Romanian–Spanish dictionary (bilingual_dictionary.h), a second
// source: one definition per lemma and part of speech, '@PLOAIE@ #s.#
// lluvia', on the thesaurus's lexeme of the same headword and part of speech
// or on a lexeme of its own, made like the thesaurus's.
//
// Pure: the inputs are only read. Not cheap (it indexes every hunspell form);
// safe on any thread with its own inputs.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "tools/realistic_dictionary/word_list.h"
#include "tools/thesaurus/analyser_forms.h"
#include "tools/thesaurus/bilingual_dictionary.h"
#include "tools/thesaurus/thesaurus_cleanup.h"
#include "tools/thesaurus/thesaurus_file.h"

namespace orzu::thesaurus {

struct ConversionCounts {
  uint64_t entries = 0;   // entries read
  uint64_t meanings = 0;  // meaning lines read
  CleanupCounts cleanup;
  uint64_t headwords_not_words = 0;  // garbage entries: the headword is not a word
  uint64_t entries_left_empty = 0;   // garbage entries: no meaning left
  uint64_t glued_headwords = 0;      // headwords whose blank was lost
  uint64_t repeated_meanings = 0;    // definitions that repeated one of their lexeme
  uint64_t meanings_reordered = 0;   // lexemes whose first meaning changed
  AnalyserCounts analyser;
  uint64_t hunspell_entries_refused = 0;  // verb entries the analyser contradicts
  uint64_t lexemes_with_analyser_forms = 0;
  uint64_t analyser_forms = 0;       // forms that only the analyser gave
  uint64_t old_spellings = 0;        // old forms with 'î' added
  uint64_t old_spellings_taken = 0;  // left out: a form of another word
  BilingualCounts bilingual;
  uint64_t bilingual_lexemes = 0;  // lexemes that only the second source has
  uint64_t bilingual_definitions = 0;
  uint64_t lexemes = 0;
  uint64_t lexemes_with_hunspell_forms = 0;
  uint64_t forms = 0;
  uint64_t definitions = 0;
  uint64_t abbreviations = 0;
};

struct TextLexeme {
  int64_t id = 0;
  std::string headword;            // as the thesaurus writes it
  std::vector<std::string> forms;  // the headword first; lower case, each once
};

struct TextDefinition {
  int64_t id = 0;
  int32_t source_id = 1;
  int64_t lexeme_id = 0;
  std::string body;
};

struct TextAbbreviation {
  int32_t source_id = 1;
  std::string abbreviation;
  std::string description;
};

struct ConvertedDictionary {
  std::vector<TextAbbreviation> abbreviations;
  std::vector<TextLexeme> lexemes;
  std::vector<TextDefinition> definitions;
  ConversionCounts counts;
};

inline constexpr const char* kSourceShortName = "DS";
inline constexpr const char* kSourceName = "Dicționar de sinonime";
inline constexpr const char* kUserName = "mythes-ro";
inline constexpr const char* kBilingualShortName = "DRS";
inline constexpr const char* kBilingualName = "Dicționar român–spaniol";
inline constexpr const char* kBilingualUserName = "apertium-es-ro";

// The optional sources; each is borrowed for the call.
struct FurtherSources {
  const AnalyserForms* analyser = nullptr;
  const std::vector<BilingualEntry>* bilingual = nullptr;
};

ConvertedDictionary convert_thesaurus(const Thesaurus& thesaurus,
                                      const realistic::WordList& word_list,
                                      const FurtherSources& further = {});

// The dictionary text form (data/README.md) of the converted dictionary.
void write_dictionary_text(const ConvertedDictionary& dictionary, std::ostream& out);

// The counts for a person to read, one rule or figure per line.
std::string describe(const ConversionCounts& counts);

// The text in capitals: ASCII, Latin-1 and the Latin Extended-A and Romanian
// comma-below letters; other characters unchanged.
std::string to_upper_text(std::string_view text);

}  // namespace orzu::thesaurus
