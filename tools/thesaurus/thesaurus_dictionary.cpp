#include "tools/thesaurus/thesaurus_dictionary.h"

#include <algorithm>
#include <map>
#include <set>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "text/query_filter.h"
#include "text/utf8.h"
#include "tools/dictionary_builder/dictionary_records.h"

namespace orzu::thesaurus {
namespace {

using orzu::builder::canonical_word;
using realistic::StemEntry;
using realistic::WordList;

// A synonym of several words, made of word characters, blanks and hyphens.
bool is_multi_word(std::string_view text) {
  if (text.find_first_of(" -") == std::string_view::npos) return false;
  for (char32_t cp : utf8_decode(text)) {
    if (cp != U' ' && cp != U'-' && !is_word_character(cp)) return false;
  }
  return true;
}

std::string without_blanks_and_hyphens(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c != ' ' && c != '-') out += c;
  }
  return out;
}

bool has_verb_flags(const StemEntry& entry) {
  return entry.flags.find_first_of("KBEHGI") != std::string::npos;
}

// The prefix that unmunch put before a form of `entry`: one of the .aff
// prefixes when the rest of the form is a form of the entry too.
std::string_view added_prefix(std::string_view form,
                              const std::unordered_set<std::string_view>& forms) {
  for (std::string_view prefix : {"auto", "re", "ne"}) {
    if (form.size() > prefix.size() && form.substr(0, prefix.size()) == prefix &&
        forms.contains(form.substr(prefix.size()))) {
      return prefix;
    }
  }
  return {};
}

// The hunspell entries that give a lexeme its forms.
class FormIndex {
 public:
  FormIndex(const WordList& words, const std::unordered_set<std::string>& verb_headwords)
      : words_(words) {
    for (std::size_t k = 0; k < words.size(); ++k) {
      const StemEntry& entry = words[k];
      by_stem_[entry.stem].push_back(k);
      if (!has_verb_flags(entry)) continue;
      for (const std::string& form : entry.forms) {
        if (verb_headwords.contains(form)) by_infinitive_[form].push_back(k);
      }
    }
  }

  // `analysed`: the analyser's forms of the verb, when it knows it; entries
  // that it contradicts are left out and counted in `refused`.
  std::vector<std::string> forms_of(const std::string& headword, bool verb,
                                    const std::vector<std::string>* analysed,
                                    uint64_t& refused) const {
    std::vector<std::size_t> entries;
    if (verb) {
      if (const auto found = by_infinitive_.find(headword); found != by_infinitive_.end()) {
        for (std::size_t k : found->second) {
          if (analysed == nullptr || agrees_with(words_[k], *analysed)) {
            entries.push_back(k);
          } else {
            ++refused;
          }
        }
      }
    } else if (const auto found = by_stem_.find(headword); found != by_stem_.end()) {
      for (std::size_t k : found->second) {
        if (!has_verb_flags(words_[k])) entries.push_back(k);
      }
      if (entries.empty()) entries = found->second;
    }
    const std::string own = canonical_word(headword);
    std::vector<std::string> forms = {own};
    std::unordered_set<std::string> seen = {own};
    for (std::size_t k : entries) {
      const StemEntry& entry = words_[k];
      const std::unordered_set<std::string_view> all(entry.forms.begin(), entry.forms.end());
      const std::string_view prefix = added_prefix(headword, all);
      for (const std::string& form : entry.forms) {
        if (!is_one_word(form) || added_prefix(form, all) != prefix) continue;
        std::string canonical = canonical_word(form);
        if (seen.insert(canonical).second) forms.push_back(std::move(canonical));
      }
    }
    return forms;
  }

 private:
  // At least a fifth of the entry's one-word forms are the analyser's forms
  // of the verb: a true entry shares most (the analyser lacks some tenses),
  // a false one almost none.
  static bool agrees_with(const StemEntry& entry, const std::vector<std::string>& analysed) {
    const std::unordered_set<std::string> known(analysed.begin(), analysed.end());
    std::size_t words = 0;
    std::size_t shared = 0;
    for (const std::string& form : entry.forms) {
      if (!is_one_word(form)) continue;
      ++words;
      if (known.contains(canonical_word(form))) ++shared;
    }
    return shared * 5 >= words;
  }

  const WordList& words_;
  std::unordered_map<std::string_view, std::vector<std::size_t>> by_stem_;
  std::unordered_map<std::string, std::vector<std::size_t>> by_infinitive_;
};

char32_t upper_case(char32_t cp) {
  if (cp >= U'a' && cp <= U'z') return cp - 0x20;
  if (cp >= 0xE0 && cp <= 0xFE && cp != 0xF7) return cp - 0x20;
  if ((cp >= 0x100 && cp <= 0x137) || (cp >= 0x14A && cp <= 0x177)) return cp & ~char32_t{1};
  if ((cp >= 0x139 && cp <= 0x148) || (cp >= 0x179 && cp <= 0x17E)) {
    return cp % 2 == 0 ? cp - 1 : cp;
  }
  if (cp >= 0x218 && cp <= 0x21B) return cp & ~char32_t{1};  // ș ț
  return cp;
}

// One lexeme while the entries are read.
struct PendingLexeme {
  std::string headword;
  std::optional<PartOfSpeech> part_of_speech;
  std::vector<CleanMeaning> meanings;
};

// Usage labels are written in parentheses, in the abbreviation and in its
// description alike, so that "(pop.) chipos" and "(popular) chipos" read as
// a label and its word.
std::string in_parentheses(std::string_view label) { return "(" + std::string(label) + ")"; }

std::string render_body(const std::string& shown_headword, const CleanMeaning& meaning) {
  std::string body = "@" + to_upper_text(shown_headword) + "@";
  if (meaning.part_of_speech) {
    body += " #" + std::string(meaning.part_of_speech->abbreviation) + "#";
  }
  bool first = true;
  for (const Synonym& synonym : meaning.synonyms) {
    body += first ? " " : ", ";
    first = false;
    for (const std::string& label : synonym.labels) body += "#" + in_parentheses(label) + "# ";
    body += synonym.text;
  }
  return body;
}

}  // namespace

std::string to_upper_text(std::string_view text) {
  CodePoints points = utf8_decode(text);
  for (char32_t& cp : points) cp = upper_case(cp);
  return utf8_encode(points);
}

namespace {

bool is_verb(const std::optional<PartOfSpeech>& part) {
  return part && part->abbreviation == "vb.";
}

// The forms of one lexeme: the headword, hunspell's, then the analyser's.
class LexemeForms {
 public:
  LexemeForms(const FormIndex& index, const AnalyserForms* analyser, ConversionCounts& counts)
      : index_(index), analyser_(analyser), counts_(counts) {}

  std::vector<std::string> of(const std::string& headword,
                              const std::optional<PartOfSpeech>& part) {
    const std::string canonical = canonical_word(headword);
    const std::optional<WordClass> word_class = part ? word_class_of(*part) : std::nullopt;
    const std::vector<std::string>* analysed =
        analyser_ != nullptr && word_class ? analyser_->forms_of(canonical, *word_class) : nullptr;
    std::vector<std::string> forms =
        index_.forms_of(headword, is_verb(part), is_verb(part) ? analysed : nullptr,
                        counts_.hunspell_entries_refused);
    if (forms.size() > 1) ++counts_.lexemes_with_hunspell_forms;
    if (analysed == nullptr) return forms;
    std::unordered_set<std::string> seen(forms.begin(), forms.end());
    const std::size_t before = forms.size();
    for (const std::string& form : *analysed) {
      if (seen.insert(form).second) forms.push_back(form);
    }
    if (forms.size() > before) {
      ++counts_.lexemes_with_analyser_forms;
      counts_.analyser_forms += forms.size() - before;
    }
    return forms;
  }

 private:
  const FormIndex& index_;
  const AnalyserForms* analyser_;
  ConversionCounts& counts_;
};

// The old spellings of a form: 'â' after the first letter as 'î', and for
// the verb FI the old 'sînt' for 'sunt'.
std::vector<std::string> old_spellings(const std::string& form, bool of_verb_fi) {
  std::vector<std::string> old;
  static const std::string kNew = "â";
  static const std::string kOld = "î";
  std::string with_i = form;
  for (std::size_t at = with_i.find(kNew, 1); at != std::string::npos;
       at = with_i.find(kNew, at + kOld.size())) {
    with_i.replace(at, kNew.size(), kOld);
  }
  if (with_i != form) old.push_back(with_i);
  if (of_verb_fi && form.starts_with("sunt")) old.push_back("sînt" + form.substr(4));
  return old;
}

void add_old_spellings(std::vector<TextLexeme>& lexemes, const std::vector<bool>& verb_fi,
                       const KnownWords& known, ConversionCounts& counts) {
  std::unordered_set<std::string> taken;
  for (const TextLexeme& lexeme : lexemes) taken.insert(lexeme.forms.begin(), lexeme.forms.end());
  for (std::size_t k = 0; k < lexemes.size(); ++k) {
    std::vector<std::string>& forms = lexemes[k].forms;
    std::unordered_set<std::string> own(forms.begin(), forms.end());
    const std::size_t current = forms.size();
    for (std::size_t n = 0; n < current; ++n) {
      for (std::string& old : old_spellings(forms[n], verb_fi[k])) {
        if (own.contains(old)) continue;  // the analyser knows it already
        if (taken.contains(old) || known.is_form(old)) {
          ++counts.old_spellings_taken;
          continue;
        }
        ++counts.old_spellings;
        own.insert(old);
        forms.push_back(std::move(old));
      }
    }
  }
}

// For each headword, the synonyms of all its meanings.
using SynonymSets = std::unordered_map<std::string, std::unordered_set<std::string>>;

// A synonym as the headword it may name: verbs are often written with their
// infinitive particle and reflexive pronoun ('a (se) hrăni' names HRĂNI).
std::string named_headword(std::string_view synonym) {
  std::string text = canonical_word(synonym);
  std::string_view rest = text;
  if (rest.starts_with("a ")) {
    rest.remove_prefix(2);
    for (std::string_view pronoun : {"(se) ", "se ", "(își) ", "își "}) {
      if (rest.starts_with(pronoun)) {
        rest.remove_prefix(pronoun.size());
        break;
      }
    }
  }
  return std::string(rest);
}

SynonymSets synonyms_by_headword(const std::vector<PendingLexeme>& lexemes) {
  SynonymSets sets;
  for (const PendingLexeme& lexeme : lexemes) {
    std::unordered_set<std::string>& set = sets[canonical_word(lexeme.headword)];
    for (const CleanMeaning& meaning : lexeme.meanings) {
      for (const Synonym& synonym : meaning.synonyms) set.insert(named_headword(synonym.text));
    }
  }
  return sets;
}

// The main sense first: by synonyms whose own entries name the headword
// back, then by number of synonyms; ties keep the thesaurus's order.
void order_meanings(PendingLexeme& lexeme, const SynonymSets& sets, ConversionCounts& counts) {
  if (lexeme.meanings.size() < 2) return;
  const std::string headword = canonical_word(lexeme.headword);
  const auto score = [&](const CleanMeaning& meaning) {
    std::size_t reciprocal = 0;
    for (const Synonym& synonym : meaning.synonyms) {
      const auto found = sets.find(named_headword(synonym.text));
      if (found != sets.end() && found->second.contains(headword)) ++reciprocal;
    }
    return std::make_pair(reciprocal, meaning.synonyms.size());
  };
  std::vector<std::pair<std::pair<std::size_t, std::size_t>, std::size_t>> keyed;
  for (std::size_t k = 0; k < lexeme.meanings.size(); ++k) {
    keyed.emplace_back(score(lexeme.meanings[k]), k);
  }
  std::stable_sort(keyed.begin(), keyed.end(),
                   [](const auto& a, const auto& b) { return a.first > b.first; });
  if (keyed.front().second != 0) ++counts.meanings_reordered;
  std::vector<CleanMeaning> ordered;
  ordered.reserve(keyed.size());
  for (const auto& entry : keyed) ordered.push_back(std::move(lexeme.meanings[entry.second]));
  lexeme.meanings = std::move(ordered);
}

std::string bilingual_body(const std::string& headword, const BilingualEntry& entry) {
  std::string body =
      "@" + to_upper_text(headword) + "@ #" + std::string(entry.part_of_speech.abbreviation) + "#";
  for (std::size_t k = 0; k < entry.equivalents.size(); ++k) {
    body += (k == 0 ? " " : ", ") + entry.equivalents[k];
  }
  return body;
}

}  // namespace

ConvertedDictionary convert_thesaurus(const Thesaurus& thesaurus, const WordList& word_list,
                                      const FurtherSources& further) {
  ConvertedDictionary result;
  ConversionCounts& counts = result.counts;

  KnownWords known;
  std::size_t form_total = 0;
  for (const StemEntry& entry : word_list) form_total += entry.forms.size();
  known.reserve(form_total);
  for (const StemEntry& entry : word_list) {
    for (const std::string& form : entry.forms) known.add_form(form);
  }
  for (const ThesaurusEntry& entry : thesaurus.entries) known.add_headword(entry.headword);
  known.set_analyser(further.analyser);

  // Clean every meaning; gather the lexemes and the synonyms of several words.
  Cleaner cleaner(known, counts.cleanup);
  std::vector<PendingLexeme> lexemes;
  std::map<std::pair<std::string, std::string>, std::size_t> lexeme_of;  // (headword, pos)
  std::unordered_map<std::string, std::string> spaced_spelling;          // glued -> as written
  for (const ThesaurusEntry& entry : thesaurus.entries) {
    ++counts.entries;
    counts.meanings += entry.meanings.size();
    if (!is_one_word(entry.headword)) {
      ++counts.headwords_not_words;
      continue;
    }
    bool kept = false;
    for (const ThesaurusMeaning& meaning : entry.meanings) {
      CleanMeaning clean = cleaner.clean(meaning, entry.headword);
      if (clean.synonyms.empty()) continue;
      kept = true;
      for (const Synonym& synonym : clean.synonyms) {
        if (is_multi_word(synonym.text)) {
          spaced_spelling.emplace(canonical_word(without_blanks_and_hyphens(synonym.text)),
                                  synonym.text);
        }
      }
      const std::string part =
          clean.part_of_speech ? std::string(clean.part_of_speech->abbreviation) : "";
      const auto [found, added] =
          lexeme_of.emplace(std::make_pair(entry.headword, part), lexemes.size());
      if (added) lexemes.push_back(PendingLexeme{entry.headword, clean.part_of_speech, {}});
      lexemes[found->second].meanings.push_back(std::move(clean));
    }
    if (!kept) ++counts.entries_left_empty;
  }
  const SynonymSets synonym_sets = synonyms_by_headword(lexemes);
  for (PendingLexeme& lexeme : lexemes) order_meanings(lexeme, synonym_sets, counts);

  // The second source joins the lexeme of its headword and part of speech,
  // or makes one after the thesaurus's.
  const std::size_t thesaurus_lexemes = lexemes.size();
  std::vector<std::vector<const BilingualEntry*>> translations(lexemes.size());
  if (further.bilingual != nullptr) {
    std::map<std::pair<std::string, std::string>, std::size_t> by_canonical;
    for (std::size_t k = 0; k < lexemes.size(); ++k) {
      const std::string part =
          lexemes[k].part_of_speech ? std::string(lexemes[k].part_of_speech->abbreviation) : "";
      by_canonical.emplace(std::make_pair(canonical_word(lexemes[k].headword), part), k);
    }
    for (const BilingualEntry& entry : *further.bilingual) {
      const auto key = std::make_pair(entry.lemma, std::string(entry.part_of_speech.abbreviation));
      const auto [found, added] = by_canonical.emplace(key, lexemes.size());
      if (added) {
        lexemes.push_back(PendingLexeme{entry.lemma, entry.part_of_speech, {}});
        translations.emplace_back();
      }
      translations[found->second].push_back(&entry);
    }
    counts.bilingual_lexemes = lexemes.size() - thesaurus_lexemes;
  }

  std::unordered_set<std::string> verb_headwords;
  for (const PendingLexeme& lexeme : lexemes) {
    if (is_verb(lexeme.part_of_speech)) verb_headwords.insert(lexeme.headword);
  }
  const FormIndex index(word_list, verb_headwords);
  LexemeForms forms_of(index, further.analyser, counts);

  std::map<std::pair<int32_t, std::string_view>, std::string_view> parts_used;
  std::vector<bool> verb_fi;
  std::vector<TextDefinition> bilingual_definitions;
  for (std::size_t k = 0; k < lexemes.size(); ++k) {
    const PendingLexeme& pending = lexemes[k];
    const int64_t id = static_cast<int64_t>(k) + 1;
    const std::string canonical = canonical_word(pending.headword);
    std::string shown = pending.headword;
    if (!known.is_form(canonical)) {
      if (const auto spaced = spaced_spelling.find(canonical); spaced != spaced_spelling.end()) {
        if (k < thesaurus_lexemes) ++counts.glued_headwords;
        shown = spaced->second;
      }
    }
    result.lexemes.push_back(
        TextLexeme{id, pending.headword, forms_of.of(pending.headword, pending.part_of_speech)});
    verb_fi.push_back(canonical == "fi" && is_verb(pending.part_of_speech));

    std::unordered_set<std::string> bodies;
    for (const CleanMeaning& meaning : pending.meanings) {
      std::string body = render_body(shown, meaning);
      if (!bodies.insert(body).second) {
        ++counts.repeated_meanings;
        continue;
      }
      if (meaning.part_of_speech) {
        parts_used.emplace(std::make_pair(1, meaning.part_of_speech->abbreviation),
                           meaning.part_of_speech->description);
      }
      result.definitions.push_back(TextDefinition{
          static_cast<int64_t>(result.definitions.size()) + 1, 1, id, std::move(body)});
    }
    for (const BilingualEntry* entry : translations[k]) {
      parts_used.emplace(std::make_pair(2, entry->part_of_speech.abbreviation),
                         entry->part_of_speech.description);
      bilingual_definitions.push_back(TextDefinition{0, 2, id, bilingual_body(shown, *entry)});
    }
  }
  // The second source's definitions after the thesaurus's, so that a word
  // the thesaurus has shows its synonyms first.
  counts.bilingual_definitions = bilingual_definitions.size();
  for (TextDefinition& definition : bilingual_definitions) {
    definition.id = static_cast<int64_t>(result.definitions.size()) + 1;
    result.definitions.push_back(std::move(definition));
  }
  add_old_spellings(result.lexemes, verb_fi, known, counts);
  for (const TextLexeme& lexeme : result.lexemes) counts.forms += lexeme.forms.size();

  for (const auto& [key, description] : parts_used) {
    result.abbreviations.push_back(
        TextAbbreviation{key.first, std::string(key.second), std::string(description)});
  }
  for (const auto& [abbreviation, description] : cleaner.labels()) {
    result.abbreviations.push_back(
        TextAbbreviation{1, in_parentheses(abbreviation), in_parentheses(description)});
  }
  counts.lexemes = result.lexemes.size();
  counts.definitions = result.definitions.size();
  counts.abbreviations = result.abbreviations.size();
  return result;
}

void write_dictionary_text(const ConvertedDictionary& dictionary, std::ostream& out) {
  out << "# " << kSourceName
      << ": the thesaurus of mythes-ro with the word forms of hunspell-ro (and,\n"
         "# when installed, of the analyser of apertium-es-ro, whose Romanian-Spanish\n"
         "# dictionary is a second source), in the dictionary text form of Velmora\n"
         "# ORZU (data/README.md). Written by orzu-thesaurus. The data is GPL\n"
         "# (/usr/share/doc/mythes-ro/copyright, /usr/share/doc/apertium-es-ro/copyright):\n"
         "# build it on your machine, never commit it.\n"
         "\n[sources]\n1 | "
      << kSourceShortName << " | " << kSourceName << '\n';
  if (dictionary.counts.bilingual_definitions > 0) {
    out << "2 | " << kBilingualShortName << " | " << kBilingualName << '\n';
  }
  out << "\n[users]\n1 | " << kUserName << '\n';
  if (dictionary.counts.bilingual_definitions > 0) out << "2 | " << kBilingualUserName << '\n';
  out << "\n[abbreviations]\n";
  for (const TextAbbreviation& abbreviation : dictionary.abbreviations) {
    out << abbreviation.source_id << " | " << abbreviation.abbreviation << " | "
        << abbreviation.description << '\n';
  }
  out << "\n[lexemes]\n";
  for (const TextLexeme& lexeme : dictionary.lexemes) {
    out << lexeme.id << " | " << lexeme.headword << " | ";
    for (std::size_t k = 0; k < lexeme.forms.size(); ++k) {
      out << (k == 0 ? "" : ", ") << lexeme.forms[k];
    }
    out << '\n';
  }
  out << "\n[definitions]\n";
  // Each source has its user of the same number.
  for (const TextDefinition& definition : dictionary.definitions) {
    out << definition.id << " | " << definition.source_id << " | " << definition.source_id << " | "
        << definition.lexeme_id << " | " << definition.body << '\n';
  }
}

std::string describe(const ConversionCounts& counts) {
  const CleanupCounts& c = counts.cleanup;
  std::string text;
  const auto line = [&text](const std::string& what, uint64_t count) {
    text += "  " + what + ": " + std::to_string(count) + "\n";
  };
  text += "read: " + std::to_string(counts.entries) + " entries, " +
          std::to_string(counts.meanings) + " meanings\n";
  text += "clean-up:\n";
  line("part-of-speech fields repaired", c.part_of_speech_repaired);
  line("meanings without a part of speech", c.without_part_of_speech);
  line("synonyms that lost markup residue", c.markup_residue);
  line("broken labels removed", c.broken_labels);
  line("usage labels read", c.usage_labels);
  line("labels moved to the next synonym", c.labels_moved);
  line("words that lost stress accents", c.stress_accents);
  line("accented words left as written", c.stress_accents_kept);
  line("print hyphens removed", c.print_hyphens);
  line("hyphens left in place", c.hyphens_kept);
  line("garbage synonyms dropped", c.garbage_synonyms);
  line("repeated synonyms dropped", c.repeated_synonyms);
  line("empty meanings dropped", c.empty_meanings);
  line("repeated meanings dropped", counts.repeated_meanings);
  line("garbage entries: headword not a word", counts.headwords_not_words);
  line("garbage entries: nothing left", counts.entries_left_empty);
  line("glued headwords shown with their blanks", counts.glued_headwords);
  line("compound hyphens that hunspell glues, kept", c.compound_hyphens);
  line("'~' in examples written as the headword", c.headword_tildes);
  line("lexemes whose main sense moved first", counts.meanings_reordered);
  const AnalyserCounts& a = counts.analyser;
  if (a.lemmas == 0) {
    text += "analyser: none given (--analyser-listing): hunspell's forms only\n";
  } else {
    text += "analyser:\n";
    line("one-word analyses read", a.analyses);
    line("clitic groups and phrases left out", a.several_words);
    line("names and acronyms left out", a.names);
    line("analyses of no word class left out", a.other_classes);
    line("wrong lemmas (none of their own forms) left out", a.wrong_lemmas);
    line("their forms", a.wrong_lemma_forms);
    line("forms of feminines given to their own lemma", a.feminine_forms);
    line("lemmas kept (lemma and word class)", a.lemmas);
    line("cyclic sections skipped", a.cyclic_sections);
    line("hunspell verb entries it contradicts, left out", counts.hunspell_entries_refused);
    line("lexemes with forms from it", counts.lexemes_with_analyser_forms);
    line("forms from it", counts.analyser_forms);
  }
  text += "old spelling:\n";
  line("forms with 'î' added", counts.old_spellings);
  line("left out as forms of other words", counts.old_spellings_taken);
  const BilingualCounts& b = counts.bilingual;
  if (b.pairs == 0) {
    text += "second source: none given (--bilingual-listing)\n";
  } else {
    text += "second source:\n";
    line("lemma pairs read", b.pairs);
    line("Romanian phrases and abbreviations left out", b.phrases);
    line("names left out", b.names);
    line("pairs of no part of speech left out", b.other_classes);
    line("definitions", counts.bilingual_definitions);
    line("lexemes that only it has", counts.bilingual_lexemes);
  }
  text += "wrote: " + std::to_string(counts.lexemes) + " lexemes (" +
          std::to_string(counts.lexemes_with_hunspell_forms) + " with hunspell forms), " +
          std::to_string(counts.forms) + " forms, " + std::to_string(counts.definitions) +
          " definitions, " + std::to_string(counts.abbreviations) + " abbreviations\n";
  return text;
}

}  // namespace orzu::thesaurus
