#include "tools/thesaurus/thesaurus_cleanup.h"

#include <set>

#include "text/query_filter.h"
#include "text/utf8.h"
#include "tools/dictionary_builder/dictionary_records.h"

namespace orzu::thesaurus {
namespace {

using orzu::builder::canonical_word;

bool is_blank(char c) { return c == ' ' || c == '\t'; }

std::string_view trim(std::string_view text) {
  while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_blank(text.back())) text.remove_suffix(1);
  return text;
}

// The vowel under a stress accent, or 0 when the code point is none.
char32_t unaccented_vowel(char32_t cp) {
  switch (cp) {
    case U'á':
    case U'à':
      return U'a';
    case U'é':
    case U'è':
      return U'e';
    case U'í':
    case U'ì':
      return U'i';
    case U'ó':
    case U'ò':
      return U'o';
    case U'ú':
    case U'ù':
      return U'u';
    case U'ý':
      return U'y';
    case U'Á':
    case U'À':
      return U'A';
    case U'É':
    case U'È':
      return U'E';
    case U'Í':
    case U'Ì':
      return U'I';
    case U'Ó':
    case U'Ò':
      return U'O';
    case U'Ú':
    case U'Ù':
      return U'U';
    default:
      return 0;
  }
}

bool is_combining_accent(char32_t cp) { return cp == 0x0301 || cp == 0x0300; }

bool is_romanian_letter_with_diacritic(char32_t cp) {
  switch (cp) {
    case U'ă':
    case U'â':
    case U'î':
    case U'ș':
    case U'ț':
    case U'ş':
    case U'ţ':
    case U'Ă':
    case U'Â':
    case U'Î':
    case U'Ș':
    case U'Ț':
    case U'Ş':
    case U'Ţ':
      return true;
    default:
      return false;
  }
}

bool is_letter(char32_t cp) { return is_word_character(cp) || is_combining_accent(cp); }

std::string encode(const CodePoints& text, std::size_t from, std::size_t to) {
  std::string out;
  for (std::size_t k = from; k < to; ++k) utf8_encode_code_point(text[k], out);
  return out;
}

bool has_word_character(std::string_view text) {
  for (char32_t cp : utf8_decode(text)) {
    if (is_word_character(cp)) return true;
  }
  return false;
}

// The first parenthesised group at the start of `text`, without nesting.
std::optional<std::string_view> leading_group(std::string_view text, std::size_t& end) {
  if (text.empty() || text.front() != '(') return std::nullopt;
  const std::size_t close = text.find(')');
  if (close == std::string_view::npos) return std::nullopt;
  const std::string_view inner = text.substr(1, close - 1);
  if (inner.find('(') != std::string_view::npos) return std::nullopt;
  end = close + 1;
  return inner;
}

std::optional<std::string_view> trailing_group(std::string_view text, std::size_t& start) {
  if (text.empty() || text.back() != ')') return std::nullopt;
  const std::size_t open = text.rfind('(');
  if (open == std::string_view::npos) return std::nullopt;
  const std::string_view inner = text.substr(open + 1, text.size() - open - 2);
  if (inner.find(')') != std::string_view::npos) return std::nullopt;
  start = open;
  return inner;
}

// The first field's spellings that need no repair.
bool is_usual_part_of_speech_field(std::string_view field) {
  for (std::string_view usual :
       {"(subst)", "(adj)", "(verb)", "(adv)", "(pron)", "interj", "prep", "conj", "num"}) {
    if (field == usual) return true;
  }
  return false;
}

}  // namespace

std::string remove_markup_residue(std::string_view text, bool& changed) {
  changed = false;
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c == '\\' || c == '$' || c == '*' || c == '_' || c == '@' || c == '#' || c == '%') {
      changed = true;
      continue;
    }
    if (is_blank(c)) {
      if (!out.empty() && out.back() != ' ') out += ' ';
      continue;
    }
    out += c;
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  // '=' and ';' at the ends are the source's cross-references and
  // separators, cut loose when the lines were split.
  std::string_view kept = out;
  while (!kept.empty() && (kept.front() == '=' || kept.front() == ';' || kept.front() == ' ')) {
    if (kept.front() != ' ') changed = true;
    kept.remove_prefix(1);
  }
  while (!kept.empty() && (kept.back() == '=' || kept.back() == ';' || kept.back() == ' ')) {
    if (kept.back() != ' ') changed = true;
    kept.remove_suffix(1);
  }
  return std::string(kept);
}

std::string Cleaner::remove_stress_accents(std::string_view text) {
  CodePoints points = utf8_decode(text);
  bool any_accent = false;
  for (char32_t cp : points)
    any_accent = any_accent || unaccented_vowel(cp) || is_combining_accent(cp);
  if (!any_accent) return std::string(text);

  CodePoints out;
  out.reserve(points.size());
  std::size_t k = 0;
  while (k < points.size()) {
    if (!is_letter(points[k])) {
      out.push_back(points[k++]);
      continue;
    }
    std::size_t end = k;
    while (end < points.size() && is_letter(points[end])) ++end;
    bool accented = false;
    bool romanian = false;
    CodePoints plain;
    for (std::size_t n = k; n < end; ++n) {
      const char32_t cp = points[n];
      if (is_combining_accent(cp)) {
        accented = true;
      } else if (const char32_t vowel = unaccented_vowel(cp)) {
        accented = true;
        plain.push_back(vowel);
      } else {
        romanian = romanian || is_romanian_letter_with_diacritic(cp);
        plain.push_back(cp);
      }
    }
    if (accented && (romanian || known_.contains(canonical_word(utf8_encode(plain))))) {
      ++counts_.stress_accents;
      out.insert(out.end(), plain.begin(), plain.end());
    } else {
      if (accented) ++counts_.stress_accents_kept;
      out.insert(out.end(), points.begin() + k, points.begin() + end);
    }
    k = end;
  }
  return utf8_encode(out);
}

std::string Cleaner::join_print_hyphens(std::string_view text) {
  if (text.find('-') == std::string_view::npos) return std::string(text);
  CodePoints points = utf8_decode(text);
  std::size_t k = 0;
  while (k < points.size()) {
    if (points[k] != U'-' || k == 0 || k + 1 >= points.size() || !is_letter(points[k - 1]) ||
        !is_letter(points[k + 1])) {
      ++k;
      continue;
    }
    std::size_t left = k;
    while (left > 0 && is_letter(points[left - 1])) --left;
    std::size_t right = k + 1;
    while (right < points.size() && is_letter(points[right])) ++right;
    const std::string before = encode(points, left, k);
    const std::string after = encode(points, k + 1, right);
    const bool long_enough = k - left >= 2 && right - (k + 1) >= 2;
    // Hunspell forms only: a headword whose blank was lost would otherwise
    // glue real compounds ('urzică-neagră') together.
    const std::string joined = canonical_word(before + after);
    if (long_enough && known_.is_form(joined) &&
        !known_.is_form(canonical_word(before + "-" + after)) &&
        !is_glued_compound(before, after, joined)) {
      ++counts_.print_hyphens;
      points.erase(points.begin() + static_cast<std::ptrdiff_t>(k));
      continue;  // the joined word may hold a further hyphen
    }
    ++counts_.hyphens_kept;
    ++k;
  }
  return utf8_encode(points);
}

bool Cleaner::is_glued_compound(const std::string& before, const std::string& after,
                                const std::string& joined) {
  const AnalyserForms* analyser = known_.analyser();
  if (analyser == nullptr || utf8_decode(before).size() < 3 || utf8_decode(after).size() < 5 ||
      !known_.is_headword(canonical_word(before)) || !known_.is_headword(canonical_word(after)) ||
      analyser->knows_form(joined)) {
    return false;
  }
  ++counts_.compound_hyphens;
  return true;
}

void Cleaner::read_labels(std::string& text, std::vector<std::string>& labels) {
  const auto take = [&](std::string_view inner, std::vector<std::string>& into) {
    if (const auto label = usage_label(inner)) {
      ++counts_.usage_labels;
      labels_.emplace(label->abbreviation, label->description);
      into.push_back(label->abbreviation);
      return true;
    }
    if (is_broken_label(inner)) {
      ++counts_.broken_labels;
      return true;
    }
    return false;
  };
  while (true) {
    std::size_t end = 0;
    const auto inner = leading_group(text, end);
    if (!inner || !take(*inner, labels)) break;
    text = std::string(trim(std::string_view(text).substr(end)));
  }
  // Labels written after the synonym ('stihuri (pl.)') go before it, after
  // the others, so that every label opens the synonym it belongs to.
  std::vector<std::string> trailing;  // found from the end
  while (true) {
    std::size_t start = 0;
    const auto inner = trailing_group(text, start);
    if (!inner || start == 0 || !take(*inner, trailing)) break;
    text = std::string(trim(std::string_view(text).substr(0, start)));
  }
  labels.insert(labels.end(), trailing.rbegin(), trailing.rend());
}

std::optional<Synonym> Cleaner::clean_synonym(std::string_view written,
                                              std::vector<std::string>& pending) {
  bool changed = false;
  std::string text = remove_markup_residue(written, changed);
  if (changed) ++counts_.markup_residue;
  std::vector<std::string> labels;
  read_labels(text, labels);
  // Hyphens first: 'rec-tificáre' is known only once it is whole.
  text = remove_stress_accents(join_print_hyphens(text));
  if (text.empty()) {
    if (labels.empty()) {
      ++counts_.garbage_synonyms;
    } else {
      pending.insert(pending.end(), labels.begin(), labels.end());
    }
    return std::nullopt;
  }
  if (!has_word_character(text) || part_of_speech(text)) {
    ++counts_.garbage_synonyms;
    return std::nullopt;
  }
  Synonym synonym;
  if (!pending.empty()) {
    counts_.labels_moved += pending.size();
    synonym.labels = std::move(pending);
    pending.clear();
  }
  synonym.labels.insert(synonym.labels.end(), labels.begin(), labels.end());
  synonym.text = std::move(text);
  return synonym;
}

void Cleaner::write_headword_for_tildes(std::string& text, std::string_view headword) {
  std::size_t tilde = text.find('~');
  while (tilde != std::string::npos) {
    ++counts_.headword_tildes;
    text.replace(tilde, 1, headword);
    tilde = text.find('~', tilde + headword.size());
  }
}

CleanMeaning Cleaner::clean(const ThesaurusMeaning& meaning, std::string_view headword) {
  CleanMeaning clean;
  clean.line = meaning.line;

  // Rule 1: the part of speech, and a synonym that may hide in its field.
  std::vector<std::string_view> written;
  const std::string_view field = trim(meaning.part_of_speech);
  std::string_view word = field;
  std::string_view rest;
  if (!field.empty() && field.front() == '(' && field.find(')') != std::string_view::npos) {
    const std::size_t close = field.find(')');
    word = trim(field.substr(1, close - 1));
    rest = trim(field.substr(close + 1));
  } else if (const std::size_t blank = field.find_first_of(" \t");
             blank != std::string_view::npos) {
    word = field.substr(0, blank);
    rest = trim(field.substr(blank));
  }
  clean.part_of_speech = part_of_speech(word);
  if (clean.part_of_speech) {
    if (!is_usual_part_of_speech_field(meaning.part_of_speech)) ++counts_.part_of_speech_repaired;
    if (!rest.empty()) written.push_back(rest);
  } else {
    ++counts_.without_part_of_speech;
    if (!field.empty()) written.push_back(field);
  }
  for (const std::string& synonym : meaning.synonyms) written.push_back(synonym);

  std::vector<std::string> pending;  // labels waiting for their synonym
  std::set<std::string> seen;
  for (std::string_view text : written) {
    std::optional<Synonym> synonym = clean_synonym(text, pending);
    if (!synonym) continue;
    write_headword_for_tildes(synonym->text, headword);
    std::string key;
    for (const std::string& label : synonym->labels) key += label + '\x01';
    key += synonym->text;
    const bool repeats_headword = synonym->labels.empty() && synonym->text == headword;
    if (repeats_headword || !seen.insert(key).second) {
      ++counts_.repeated_synonyms;
      continue;
    }
    clean.synonyms.push_back(std::move(*synonym));
  }
  if (!pending.empty()) ++counts_.garbage_synonyms;  // labels with nothing after them
  if (clean.synonyms.empty()) ++counts_.empty_meanings;
  return clean;
}

}  // namespace orzu::thesaurus
