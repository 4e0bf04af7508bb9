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
// Pure: the inputs are only read. Not cheap (it indexes every hunspell form);
// safe on any thread with its own inputs.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "tools/realistic_dictionary/word_list.h"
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
  int64_t lexeme_id = 0;
  std::string body;
};

struct ConvertedDictionary {
  std::vector<std::pair<std::string, std::string>> abbreviations;  // abbreviation, description
  std::vector<TextLexeme> lexemes;
  std::vector<TextDefinition> definitions;
  ConversionCounts counts;
};

inline constexpr const char* kSourceShortName = "DS";
inline constexpr const char* kSourceName = "Dicționar de sinonime";
inline constexpr const char* kUserName = "mythes-ro";

ConvertedDictionary convert_thesaurus(const Thesaurus& thesaurus,
                                      const realistic::WordList& word_list);

// The dictionary text form (data/README.md) of the converted dictionary.
void write_dictionary_text(const ConvertedDictionary& dictionary, std::ostream& out);

// The counts for a person to read, one rule or figure per line.
std::string describe(const ConversionCounts& counts);

// The text in capitals: ASCII, Latin-1 and the Latin Extended-A and Romanian
// comma-below letters; other characters unchanged.
std::string to_upper_text(std::string_view text);

}  // namespace orzu::thesaurus
