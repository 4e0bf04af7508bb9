#include "tools/thesaurus/thesaurus_dictionary.h"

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

bool is_word(std::string_view text) {
  if (text.empty()) return false;
  for (char32_t cp : utf8_decode(text)) {
    if (!is_word_character(cp)) return false;
  }
  return true;
}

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

  std::vector<std::string> forms_of(const std::string& headword, bool verb) const {
    std::vector<std::size_t> entries;
    if (verb) {
      if (const auto found = by_infinitive_.find(headword); found != by_infinitive_.end()) {
        entries = found->second;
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
        if (!is_word(form) || added_prefix(form, all) != prefix) continue;
        std::string canonical = canonical_word(form);
        if (seen.insert(canonical).second) forms.push_back(std::move(canonical));
      }
    }
    return forms;
  }

 private:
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

std::string render_body(const std::string& shown_headword, const CleanMeaning& meaning) {
  std::string body = "@" + to_upper_text(shown_headword) + "@";
  if (meaning.part_of_speech) {
    body += " #" + std::string(meaning.part_of_speech->abbreviation) + "#";
  }
  bool first = true;
  for (const Synonym& synonym : meaning.synonyms) {
    body += first ? " " : ", ";
    first = false;
    for (const std::string& label : synonym.labels) body += "#" + label + "# ";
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

ConvertedDictionary convert_thesaurus(const Thesaurus& thesaurus, const WordList& word_list) {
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

  // Clean every meaning; gather the lexemes and the synonyms of several words.
  Cleaner cleaner(known, counts.cleanup);
  std::vector<PendingLexeme> lexemes;
  std::map<std::pair<std::string, std::string>, std::size_t> lexeme_of;  // (headword, pos)
  std::unordered_map<std::string, std::string> spaced_spelling;          // glued -> as written
  for (const ThesaurusEntry& entry : thesaurus.entries) {
    ++counts.entries;
    counts.meanings += entry.meanings.size();
    if (!is_word(entry.headword)) {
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

  std::unordered_set<std::string> verb_headwords;
  for (const PendingLexeme& lexeme : lexemes) {
    if (lexeme.part_of_speech && lexeme.part_of_speech->abbreviation == "vb.") {
      verb_headwords.insert(lexeme.headword);
    }
  }
  const FormIndex index(word_list, verb_headwords);

  std::set<std::string_view> parts_used;
  for (std::size_t k = 0; k < lexemes.size(); ++k) {
    const PendingLexeme& pending = lexemes[k];
    const int64_t id = static_cast<int64_t>(k) + 1;
    const std::string canonical = canonical_word(pending.headword);
    std::string shown = pending.headword;
    if (!known.is_form(canonical)) {
      if (const auto spaced = spaced_spelling.find(canonical); spaced != spaced_spelling.end()) {
        ++counts.glued_headwords;
        shown = spaced->second;
      }
    }
    const bool verb = pending.part_of_speech && pending.part_of_speech->abbreviation == "vb.";
    TextLexeme lexeme{id, pending.headword, index.forms_of(pending.headword, verb)};
    if (lexeme.forms.size() > 1) ++counts.lexemes_with_hunspell_forms;
    counts.forms += lexeme.forms.size();
    result.lexemes.push_back(std::move(lexeme));

    std::unordered_set<std::string> bodies;
    for (const CleanMeaning& meaning : pending.meanings) {
      std::string body = render_body(shown, meaning);
      if (!bodies.insert(body).second) {
        ++counts.repeated_meanings;
        continue;
      }
      if (meaning.part_of_speech) parts_used.insert(meaning.part_of_speech->abbreviation);
      result.definitions.push_back(
          TextDefinition{static_cast<int64_t>(result.definitions.size()) + 1, id, std::move(body)});
    }
  }

  for (std::string_view abbreviation : parts_used) {
    // The descriptions come from the same table as the abbreviations.
    for (std::string_view word :
         {"subst", "adj", "verb", "adv", "interj", "pron", "prep", "conj", "num"}) {
      const auto part = part_of_speech(word);
      if (part && part->abbreviation == abbreviation) {
        result.abbreviations.emplace_back(abbreviation, part->description);
      }
    }
  }
  for (const auto& [abbreviation, description] : cleaner.labels()) {
    result.abbreviations.emplace_back(abbreviation, description);
  }
  counts.lexemes = result.lexemes.size();
  counts.definitions = result.definitions.size();
  counts.abbreviations = result.abbreviations.size();
  return result;
}

void write_dictionary_text(const ConvertedDictionary& dictionary, std::ostream& out) {
  out << "# " << kSourceName
      << ": the thesaurus of mythes-ro with the word forms of hunspell-ro, in the\n"
         "# dictionary text form of Velmora ORZU (data/README.md). Written by\n"
         "# orzu-thesaurus. The data is GPL-2+ (/usr/share/doc/mythes-ro/copyright):\n"
         "# build it on your machine, never commit it.\n"
         "\n[sources]\n1 | "
      << kSourceShortName << " | " << kSourceName << "\n\n[users]\n1 | " << kUserName
      << "\n\n[abbreviations]\n";
  for (const auto& [abbreviation, description] : dictionary.abbreviations) {
    out << "1 | " << abbreviation << " | " << description << '\n';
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
  for (const TextDefinition& definition : dictionary.definitions) {
    out << definition.id << " | 1 | 1 | " << definition.lexeme_id << " | " << definition.body
        << '\n';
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
  text += "wrote: " + std::to_string(counts.lexemes) + " lexemes (" +
          std::to_string(counts.lexemes_with_hunspell_forms) + " with hunspell forms), " +
          std::to_string(counts.forms) + " forms, " + std::to_string(counts.definitions) +
          " definitions, " + std::to_string(counts.abbreviations) + " abbreviations\n";
  return text;
}

}  // namespace orzu::thesaurus
