/*
 * Turns the printed listing of a morphological analyser into a table from lemma and word class to
 * forms. During the walk, one test refuses paths of several words and a second callback splits,
 * filters, counts and stores the rest. Nouns also go into a side table of feminine forms. When the
 * walk is over, lemmas missing from their own form lists are dropped, then the side table hands
 * its forms to the feminine lemmas, and the lemma count is taken last because both steps change
 * it.
 */
#include "tools/thesaurus/analyser_forms.h"

#include <algorithm>

#include "text/letters.h"
#include "text/query_filter.h"
#include "text/utf8.h"
#include "tools/dictionary_builder/dictionary_records.h"
#include "tools/thesaurus/transducer_listing.h"

namespace orzu::thesaurus {
namespace {

using orzu::builder::canonical_word;

// Lower-casing changes the text exactly when it holds a capital, at the start or further in.
bool has_capital(std::string_view text) { return to_lower_text(text) != text; }

// The feminine forms of the nouns whose lemma is masculine or neuter.
class FeminineNouns {
 public:
  // Expects the tags of a noun, which start with <n>. The closing bracket in the prefix keeps the
  // match to the whole gender tag, so any other second tag marks the lemma as having another
  // gender.
  void add(const std::string& lemma, std::string_view tags, const std::string& form) {
    Noun& noun = nouns_[lemma];
    if (!tags.starts_with("<n><f>")) {
      noun.has_other_gender = true;
      return;
    }
    noun.feminine_forms.push_back(form);
    // The singular nominative names the feminine's own lemma. It is also in feminine_forms, so the
    // new lemma gets itself as a form.
    if (tags.starts_with("<n><f><sg><nom><ind>")) noun.feminine_lemma = form;
  }

  // For frate with the feminine forms soră and surori, both are added under soră. They also stay
  // under frate, where the walk has put them.
  void give_to_feminine_lemmas(AnalyserForms& analyser, AnalyserCounts& counts) const {
    for (const auto& [lemma, noun] : nouns_) {
      // A lemma with feminine forms alone is already its own headword, and without a singular
      // nominative there is no lemma to give the forms to.
      if (!noun.has_other_gender || noun.feminine_lemma.empty() || noun.feminine_lemma == lemma) {
        continue;
      }
      for (const std::string& form : noun.feminine_forms) {
        analyser.add(noun.feminine_lemma, WordClass::nominal, form);
        // Counts the forms handed over, including those that add finds already present.
        ++counts.feminine_forms;
      }
    }
  }

 private:
  struct Noun {
    bool has_other_gender = false;
    std::string feminine_lemma;
    std::vector<std::string> feminine_forms;
  };
  std::unordered_map<std::string, Noun> nouns_;
};

}  // namespace

bool is_one_word(std::string_view text) {
  if (text.empty()) return false;
  // Decoded first because a letter such as ă takes several bytes, and the test is on whole
  // characters.
  for (char32_t cp : utf8_decode(text)) {
    if (!is_word_character(cp)) return false;
  }
  return true;
}

// Tags are given without their brackets and compared whole. A proper noun's "np" is not in the
// table, so it gives nothing.
std::optional<WordClass> word_class_of_tag(std::string_view tag) {
  struct Name {
    std::string_view tag;
    WordClass word_class;
  };
  static constexpr Name kTags[] = {
      {"n", WordClass::nominal},          {"adj", WordClass::nominal},
      {"vblex", WordClass::verb},         {"vbser", WordClass::verb},
      {"vbavea", WordClass::verb},        {"vbmod", WordClass::verb},
      {"vaux", WordClass::verb},          {"adv", WordClass::adverb},
      {"preadv", WordClass::adverb},      {"prn", WordClass::pronoun},
      {"det", WordClass::pronoun},        {"predet", WordClass::pronoun},
      {"rel", WordClass::pronoun},        {"pr", WordClass::preposition},
      {"cnjcoo", WordClass::conjunction}, {"cnjsub", WordClass::conjunction},
      {"cnjadv", WordClass::conjunction}, {"num", WordClass::numeral},
      {"ij", WordClass::interjection},
  };
  for (const Name& name : kTags) {
    if (name.tag == tag) return name.word_class;
  }
  return std::nullopt;
}

std::optional<WordClass> word_class_of(const PartOfSpeech& part) {
  struct Name {
    std::string_view abbreviation;
    WordClass word_class;
  };
  static constexpr Name kParts[] = {
      {"s.", WordClass::nominal},
      {"adj.", WordClass::nominal},
      {"vb.", WordClass::verb},
      {"adv.", WordClass::adverb},
      {"pron.", WordClass::pronoun},
      {"prep.", WordClass::preposition},
      {"conj.", WordClass::conjunction},
      {"num.", WordClass::numeral},
      {"interj.", WordClass::interjection},
  };
  for (const Name& name : kParts) {
    if (name.abbreviation == part.abbreviation) return name.word_class;
  }
  return std::nullopt;
}

// For om<n><m><pl>, open is 2 and close is 4, so the lemma is "om", the first tag "n" and the tags
// "<n><m><pl>". An empty lemma gives nothing. The three views point into output, which must
// outlive the result.
std::optional<Analysis> split_analysis(std::string_view output) {
  const std::size_t open = output.find('<');
  if (open == std::string_view::npos || open == 0) return std::nullopt;
  const std::size_t close = output.find('>', open);
  if (close == std::string_view::npos) return std::nullopt;
  return Analysis{output.substr(0, open), output.substr(open + 1, close - open - 1),
                  output.substr(open)};
}

// The nominal key of "om" is "om", the byte 0x01 and '0'. The separator lets
// drop_lemmas_without_own_form cut the lemma back out, so a lemma must not contain that byte.
std::string AnalyserForms::key(std::string_view lemma, WordClass word_class) {
  std::string text(lemma);
  text += '\x01';
  text += static_cast<char>('0' + static_cast<int>(word_class));
  return text;
}

// The lemma must already be in canonical spelling, since nothing is folded here. The pointer ends
// with the table entry, so it must not be kept across a drop.
const std::vector<std::string>* AnalyserForms::forms_of(std::string_view lemma,
                                                        WordClass word_class) const {
  const auto found = forms_.find(key(lemma, word_class));
  return found == forms_.end() ? nullptr : &found->second;
}

void AnalyserForms::add(std::string lemma, WordClass word_class, std::string form) {
  std::string lemma_key = key(lemma, word_class);
  // seen_ decides whether the form is new for this key, which spares a search through the vector
  // and keeps the forms in order of arrival.
  if (!seen_.insert(lemma_key + '\x02' + form).second) return;
  // Copied here before the next line moves the form away.
  known_forms_.insert(form);
  forms_[std::move(lemma_key)].push_back(std::move(form));
}

void AnalyserForms::drop_lemmas_without_own_form(AnalyserCounts& counts) {
  for (auto entry = forms_.begin(); entry != forms_.end();) {
    // This view points into the map's key and the reference below into its value, so both are used
    // before the erase.
    const std::string_view lemma =
        std::string_view(entry->first).substr(0, entry->first.find('\x01'));
    const std::vector<std::string>& forms = entry->second;
    if (std::find(forms.begin(), forms.end(), lemma) != forms.end()) {
      ++entry;
      continue;
    }
    ++counts.wrong_lemmas;
    counts.wrong_lemma_forms += forms.size();
    entry = forms_.erase(entry);
  }
}

AnalyserForms read_analyser_forms(std::string_view listing, AnalyserCounts& counts) {
  AnalyserForms analyser;
  FeminineNouns feminines;
  // A blank or a hyphen in the form, '+' or '#' in the analysis: several words.
  const auto one_word = [](std::string_view input, std::string_view output) {
    // Compares one step's symbols, so a path is given up at the first blank, hyphen or joining
    // mark.
    return input != " " && input != "-" && output != "+" && output != "#" && output != " ";
  };
  const auto add_path = [&](const std::string& form, const std::string& output) {
    const std::optional<Analysis> analysis = split_analysis(output);
    // This test comes first, so a name with a dot in it counts under other_classes and not under
    // names.
    if (!analysis || !is_one_word(form) || !is_one_word(analysis->lemma)) {
      ++counts.other_classes;
      return;
    }
    // Must precede the tag look-up, which knows no "np" and would count proper nouns as other
    // classes.
    if (analysis->first_tag == "np" || analysis->tags.find("<acr>") != std::string_view::npos ||
        has_capital(form) || has_capital(analysis->lemma)) {
      ++counts.names;
      return;
    }
    const std::optional<WordClass> word_class = word_class_of_tag(analysis->first_tag);
    if (!word_class) {
      ++counts.other_classes;
      return;
    }
    ++counts.analyses;
    std::string lemma = canonical_word(analysis->lemma);
    std::string canonical_form = canonical_word(form);
    // Done before the next line moves both strings out.
    if (analysis->first_tag == "n") feminines.add(lemma, analysis->tags, canonical_form);
    analyser.add(std::move(lemma), *word_class, std::move(canonical_form));
  };
  const TransducerCounts walked = for_each_path(listing, one_word, add_path);
  // The refused paths, the cyclic sections and the lemmas are assigned, while the other counts add
  // to what the caller passed in.
  counts.several_words = walked.refused_paths;
  counts.cyclic_sections = walked.cyclic_sections;
  // The side table holds its own copies, so the feminine forms of a lemma dropped here still reach
  // the feminine lemma.
  analyser.drop_lemmas_without_own_form(counts);
  feminines.give_to_feminine_lemmas(analyser, counts);
  counts.lemmas = analyser.lemma_count();
  return analyser;
}

}  // namespace orzu::thesaurus
