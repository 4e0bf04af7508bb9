// The word forms that a morphological analyser knows, by lemma and word
// class: the Romanian analyser of apertium-es-ro (ro-es.automorf.bin),
// listed by `lt-print` (transducer_listing.h).
//
// Each path of the analyser is a form and one analysis of it:
//   oameni  ->  om<n><m><pl><nom><ind>
// read_analyser_forms keeps the analyses of one word into one lemma and
// gives the form to the lemma under the word class of its first tag
// (word_class_of_tag). Left out, each counted:
//   - analyses of several words: a form with a blank or a hyphen (clitics,
//     'dându-i'; phrases), an analysis joined with '+' (a verb with its
//     clitic pronouns) or holding '#' (a phrase with an invariable part);
//     these paths are not even walked;
//   - names: proper nouns (<np>), acronyms (<acr>), and forms with a capital;
//   - tags of no word class of the thesaurus (punctuation, symbols);
//   - analyser errors: a lemma that is none of its own forms ('trge' for
//     'trage', 'înfiorî'), a misspelt lemma, drops all its forms.
// The analyser gives the feminine of some masculine nouns as their forms
// ('surori' is frate<n><f><pl>); those forms also go to the feminine's own
// lemma, its singular nominative ('soră'), which the thesaurus has as a
// headword of its own.
// Forms and lemmas are in the engine's canonical spelling (lower case,
// comma-below letters), so the analyser's cedilla spellings ('ştiinţă') are
// the same forms as its comma-below ones.
//
// Pure; safe on any thread with its own inputs. The result holds copies.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "tools/thesaurus/labels.h"

namespace orzu::thesaurus {

// The classes in which analyser lemmas and thesaurus headwords are matched.
// Nouns and adjectives are one class: the thesaurus marks many adjective
// meanings as nouns ('bun' s.), and a form of either is looked up the same.
enum class WordClass {
  nominal,
  verb,
  adverb,
  pronoun,
  preposition,
  conjunction,
  numeral,
  interjection
};

// The class of an analyser tag ("n", "adj", "vblex", "vbser", "cnjcoo" ...),
// or nothing.
std::optional<WordClass> word_class_of_tag(std::string_view tag);
// The class of a thesaurus part of speech ("s.", "adj.", "vb." ...).
std::optional<WordClass> word_class_of(const PartOfSpeech& part);

struct AnalyserCounts {
  uint64_t analyses = 0;           // single-word analyses read
  uint64_t several_words = 0;      // clitic groups and phrases, not walked
  uint64_t names = 0;              // proper nouns, acronyms, capitalised forms
  uint64_t other_classes = 0;      // tags of no word class
  uint64_t wrong_lemmas = 0;       // lemmas that are none of their own forms
  uint64_t wrong_lemma_forms = 0;  // the forms they had
  uint64_t feminine_forms = 0;     // given to the feminine of a masculine noun
  uint64_t lemmas = 0;             // (lemma, class) pairs kept
  uint64_t cyclic_sections = 0;    // sections of the listing skipped
};

class AnalyserForms {
 public:
  // The forms of a lemma in a class, each once; nullptr when the analyser
  // does not know it.
  const std::vector<std::string>* forms_of(std::string_view lemma, WordClass word_class) const;
  // Whether the analyser knows the form as a form of anything, a lemma
  // dropped as an error included: the word itself is real.
  bool knows_form(const std::string& form) const { return known_forms_.contains(form); }

  void add(std::string lemma, WordClass word_class, std::string form);
  // Drops the lemmas that are none of their own forms; their count.
  void drop_lemmas_without_own_form(AnalyserCounts& counts);
  uint64_t lemma_count() const { return forms_.size(); }

 private:
  static std::string key(std::string_view lemma, WordClass word_class);
  std::unordered_map<std::string, std::vector<std::string>> forms_;  // key -> forms
  std::unordered_set<std::string> seen_;                             // key, 0x02, form
  std::unordered_set<std::string> known_forms_;
};

AnalyserForms read_analyser_forms(std::string_view listing, AnalyserCounts& counts);

// A text of word characters only, as a form must be to be looked up.
bool is_one_word(std::string_view text);

// One analysis as the listing writes it, "lemma<tag><tag>...": the lemma and
// the first tag, or nothing when there is no tag.
struct Analysis {
  std::string_view lemma;
  std::string_view first_tag;
  std::string_view tags;  // all of them, "<n><m><pl>"
};
std::optional<Analysis> split_analysis(std::string_view output);

}  // namespace orzu::thesaurus
