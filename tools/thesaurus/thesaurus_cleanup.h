// The clean-up of the thesaurus's meanings, rule by rule, each counted.
//
// The thesaurus was converted from a printed dictionary, and it shows. Each
// meaning line goes through these rules, in this order:
//   1. Part of speech: the first field is read as one of the parts of speech
//      of labels.h. Variant spellings ('s    ', 'adi', 'vb') are read as the
//      usual ones; a field with a synonym glued to it ('s (reg.) codârlaș')
//      gives the synonym back; a field that names no part of speech
//      ('≠ discontinuu', 'intra-') is a synonym, and the meaning has none.
//   2. Markup residue of the source: backslashes (the '\\~' that stood for
//      the headword in examples becomes '~'), '$', '*' and '_' are removed,
//      and so are '@', '#' and '%', which would be markup in a body;
//      '=' and ';' at either end of a synonym are dropped; runs of blanks
//      become one blank. Parentheses holding only connecting words, whose
//      real words were lost ('(la    )', '(mai ales la    )'), are removed.
//   3. Usage labels: parentheses at the start or the end of a synonym that
//      hold a label (labels.h) become the synonym's labels, in order; a
//      synonym that is only labels ('(local)' before 'deasupra') gives them
//      to the next synonym of the meaning.
//   4. Print hyphens: a hyphen between two runs of at least two letters is
//      removed when the joined word is a hunspell form and the hyphenated one
//      is not (a headword would not do: the glued headwords of
//      thesaurus_dictionary.h would glue real compounds together)
//      ('anun-țare', 're-marca'); a compound that does not join into a known
//      word ('soare-apune', 'bun-simț') keeps its hyphen, and so does a
//      clitic ('a-l', 'dându-i'), whose runs are too short or unknown.
//      Hunspell also lists some plant and animal names glued, and wrongly
//      ('lemncâinesc' as a verb in -esc): when the analyser is at hand, a
//      hyphen between two headwords (at least three letters, then at least
//      five) whose joined word the analyser does not know is a compound's,
//      and stays ('lemn-câinesc', 'busuioc-sălbatic').
//   4b. The headword in examples: a '~' (what the print dictionary wrote
//      for the headword, '(~ de lemn.)') becomes the headword as written.
//   5. Stress accents: a word with an acute or grave accent on a vowel
//      ('confírmat') loses the accents when the word without them is a known
//      word or the word has Romanian letters with diacritics ('înălțá');
//      otherwise (a foreign name, 'carré') it is left as written.
//   6. Garbage synonyms: empty after the rules above, without a single word
//      character ('; ', '='), or the bare name of a part of speech ('conj',
//      'interj'), are dropped.
//   7. Repeats: a synonym that repeats an earlier one of the meaning, with
//      the same labels, or repeats the headword, is dropped.
//   8. Empty meanings: a meaning without a synonym left is dropped.
// "Known words" are the forms of the hunspell word list and the headwords of
// the thesaurus (KnownWords).
//
// Not thread-safe: a Cleaner adds to its counts and its label table; use
// one per thread.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "tools/thesaurus/analyser_forms.h"
#include "tools/thesaurus/labels.h"
#include "tools/thesaurus/thesaurus_file.h"

namespace orzu::thesaurus {

// The words that the rules may take for real: the hunspell forms and the
// headwords, each in lower case with comma-below letters. Borrows the texts
// it is given (string views): they must outlive it.
// The analyser's forms, when given, tell compounds from print hyphens (rule 4).
class KnownWords {
 public:
  void reserve(std::size_t count) { forms_.reserve(count); }
  void add_form(std::string_view form) { forms_.insert(form); }
  void add_headword(std::string_view headword) { headwords_.insert(headword); }
  void set_analyser(const AnalyserForms* analyser) { analyser_ = analyser; }

  bool is_form(std::string_view word) const { return forms_.contains(word); }
  bool is_headword(std::string_view word) const { return headwords_.contains(word); }
  bool contains(std::string_view word) const {
    return forms_.contains(word) || headwords_.contains(word);
  }
  const AnalyserForms* analyser() const { return analyser_; }

 private:
  std::unordered_set<std::string_view> forms_;
  std::unordered_set<std::string_view> headwords_;
  const AnalyserForms* analyser_ = nullptr;
};

// How often each rule applied, and how often it chose to leave text alone.
struct CleanupCounts {
  uint64_t part_of_speech_repaired = 0;  // variant spellings and glued synonyms
  uint64_t without_part_of_speech = 0;   // meanings whose first field names none
  uint64_t markup_residue = 0;           // synonyms that lost markup residue
  uint64_t broken_labels = 0;            // parentheses of connecting words removed
  uint64_t usage_labels = 0;             // labels read from parentheses
  uint64_t labels_moved = 0;             // labels given to the next synonym
  uint64_t stress_accents = 0;           // words that lost their accents
  uint64_t stress_accents_kept = 0;      // accented words left as written
  uint64_t print_hyphens = 0;            // hyphens removed
  uint64_t hyphens_kept = 0;             // hyphens between letters left in place
  uint64_t compound_hyphens = 0;         // of which compounds that hunspell glues
  uint64_t headword_tildes = 0;          // '~' in examples written as the headword
  uint64_t garbage_synonyms = 0;         // synonyms dropped as garbage
  uint64_t repeated_synonyms = 0;        // synonyms dropped as repeats
  uint64_t empty_meanings = 0;           // meanings dropped for want of synonyms
};

struct Synonym {
  std::vector<std::string> labels;  // abbreviations of the label table, in order
  std::string text;                 // never empty
};

struct CleanMeaning {
  std::size_t line = 0;
  std::optional<PartOfSpeech> part_of_speech;
  std::vector<Synonym> synonyms;  // empty: the meaning was dropped
};

class Cleaner {
 public:
  Cleaner(const KnownWords& known, CleanupCounts& counts) : known_(known), counts_(counts) {}

  // `headword` as the entry writes it (for the repeat rule).
  CleanMeaning clean(const ThesaurusMeaning& meaning, std::string_view headword);

  // Every usage label read so far: abbreviation -> description.
  const std::map<std::string, std::string>& labels() const { return labels_; }

  // Rules 4 and 5 on one text.
  std::string join_print_hyphens(std::string_view text);
  std::string remove_stress_accents(std::string_view text);

 private:
  std::optional<Synonym> clean_synonym(std::string_view written, std::vector<std::string>& pending);
  void read_labels(std::string& text, std::vector<std::string>& labels);
  // Rule 4's exception: a compound of two headwords that hunspell glues.
  bool is_glued_compound(const std::string& before, const std::string& after,
                         const std::string& joined);
  void write_headword_for_tildes(std::string& text, std::string_view headword);

  const KnownWords& known_;
  CleanupCounts& counts_;
  std::map<std::string, std::string> labels_;
};

// The text with markup residue removed (rule 2, without the parentheses);
// `changed` tells whether a marker went (blanks alone do not count).
std::string remove_markup_residue(std::string_view text, bool& changed);

}  // namespace orzu::thesaurus
