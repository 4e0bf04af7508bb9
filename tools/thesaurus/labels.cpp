#include "tools/thesaurus/labels.h"

#include <vector>

namespace orzu::thesaurus {
namespace {

enum class Kind { abbreviation, word, connector };

struct LabelWord {
  std::string_view written;
  std::string_view description;  // empty: the word stands for itself
  Kind kind;
  std::string_view genitive = {};  // a region after 'nordul', 'sudul'...
};

// The words that the thesaurus's labels are made of, with the expansions of
// its abbreviations.
constexpr LabelWord kLabelWords[] = {
    // register and usage
    {"înv.", "învechit", Kind::abbreviation},
    {"reg.", "regional", Kind::abbreviation},
    {"pop.", "popular", Kind::abbreviation},
    {"fig.", "figurat", Kind::abbreviation},
    {"fig", "figurat", Kind::abbreviation},
    {"livr.", "livresc", Kind::abbreviation},
    {"fam.", "familiar", Kind::abbreviation},
    {"arg.", "argotic", Kind::abbreviation},
    {"peior.", "peiorativ", Kind::abbreviation},
    {"depr.", "depreciativ", Kind::abbreviation},
    {"ir.", "ironic", Kind::abbreviation},
    {"impr.", "impropriu", Kind::abbreviation},
    {"concr.", "concret", Kind::abbreviation},
    {"pl.", "plural", Kind::abbreviation},
    {"art.", "articulat", Kind::abbreviation},
    {"art", "articulat", Kind::abbreviation},
    {"invar.", "invariabil", Kind::abbreviation},
    // regions
    {"Transilv.", "Transilvania", Kind::abbreviation, "Transilvaniei"},
    {"Transilv", "Transilvania", Kind::abbreviation, "Transilvaniei"},
    {"Mold.", "Moldova", Kind::abbreviation, "Moldovei"},
    {"Ban.", "Banat", Kind::abbreviation, "Banatului"},
    {"Ban", "Banat", Kind::abbreviation, "Banatului"},
    {"Olt.", "Oltenia", Kind::abbreviation, "Olteniei"},
    {"Munt.", "Muntenia", Kind::abbreviation, "Munteniei"},
    {"Bucov.", "Bucovina", Kind::abbreviation, "Bucovinei"},
    {"Maram.", "Maramureș", Kind::abbreviation, "Maramureșului"},
    {"Dobr.", "Dobrogea", Kind::abbreviation, "Dobrogei"},
    // domains
    {"TEHN.", "tehnică", Kind::abbreviation},
    {"MED.", "medicină", Kind::abbreviation},
    {"ANAT.", "anatomie", Kind::abbreviation},
    {"JUR.", "drept", Kind::abbreviation},
    {"BOT.", "botanică", Kind::abbreviation},
    {"MAT.", "matematică", Kind::abbreviation},
    {"FIZ.", "fizică", Kind::abbreviation},
    {"MUZ.", "muzică", Kind::abbreviation},
    {"CHIM.", "chimie", Kind::abbreviation},
    {"ZOOL.", "zoologie", Kind::abbreviation},
    {"GEOGR.", "geografie", Kind::abbreviation},
    {"LINGV.", "lingvistică", Kind::abbreviation},
    {"MIL.", "militar", Kind::abbreviation},
    {"MAR.", "marină", Kind::abbreviation},
    {"PICT.", "pictură", Kind::abbreviation},
    {"GEOL.", "geologie", Kind::abbreviation},
    {"MIN.", "mineralogie", Kind::abbreviation},
    {"BIOL.", "biologie", Kind::abbreviation},
    {"CONT.", "contabilitate", Kind::abbreviation},
    {"LIT.", "literatură", Kind::abbreviation},
    {"FON.", "fonetică", Kind::abbreviation},
    {"ASTRON.", "astronomie", Kind::abbreviation},
    {"SILV.", "silvicultură", Kind::abbreviation},
    {"Bis.", "bisericesc", Kind::abbreviation},
    {"țig.", "țigănism", Kind::abbreviation},
    // words that stand for themselves
    {"rar", "", Kind::word},
    {"astăzi", "", Kind::word},
    {"local", "", Kind::word},
    {"temporal", "", Kind::word},
    {"cauzal", "", Kind::word},
    {"instrumental", "", Kind::word},
    {"modal", "", Kind::word},
    {"interogativ", "", Kind::word},
    {"condițional", "", Kind::word},
    {"adversativ", "", Kind::word},
    {"restrictiv", "", Kind::word},
    {"partitiv", "", Kind::word},
    {"concesiv", "", Kind::word},
    {"cantitativ", "", Kind::word},
    {"eufemistic", "", Kind::word},
    {"glumeț", "", Kind::word},
    {"poetic", "", Kind::word},
    {"bisericesc", "", Kind::word},
    {"adesea", "", Kind::word},
    {"grecism", "", Kind::word},
    {"franțuzism", "", Kind::word},
    {"turcism", "", Kind::word},
    {"englezism", "", Kind::word},
    {"latinism", "", Kind::word},
    {"rusism", "", Kind::word},
    {"germanism", "", Kind::word},
    {"italienism", "", Kind::word},
    {"slavonism", "", Kind::word},
    {"ieșit", "", Kind::word},
    {"uz", "", Kind::word},
    {"nordul", "", Kind::word},
    {"sudul", "", Kind::word},
    {"estul", "", Kind::word},
    {"vestul", "", Kind::word},
    {"nord-estul", "", Kind::word},
    {"nord-vestul", "", Kind::word},
    {"sud-estul", "", Kind::word},
    {"sud-vestul", "", Kind::word},
    {"limbajul", "", Kind::word},
    {"copiilor", "", Kind::word},
    // connecting words
    {"și", "", Kind::connector},
    {"sau", "", Kind::connector},
    {"prin", "", Kind::connector},
    {"în", "", Kind::connector},
    {"din", "", Kind::connector},
    {"la", "", Kind::connector},
    {"de", "", Kind::connector},
    {"mai", "", Kind::connector},
    {"ales", "", Kind::connector},
};

// Misspellings of label words, read as the words they stand for.
struct Alias {
  std::string_view misspelt;
  std::string_view written;
};
constexpr Alias kAliases[] = {{"si", "și"}, {"pop", "pop."}, {"fam", "fam."}};

const LabelWord* find_label_word(std::string_view written) {
  for (const Alias& alias : kAliases) {
    if (alias.misspelt == written) written = alias.written;
  }
  for (const LabelWord& word : kLabelWords) {
    if (word.written == written) return &word;
  }
  return nullptr;
}

std::vector<std::string_view> blank_separated(std::string_view text) {
  std::vector<std::string_view> words;
  std::size_t k = 0;
  while (k < text.size()) {
    while (k < text.size() && (text[k] == ' ' || text[k] == '\t')) ++k;
    const std::size_t start = k;
    while (k < text.size() && text[k] != ' ' && text[k] != '\t') ++k;
    if (k > start) words.push_back(text.substr(start, k - start));
  }
  return words;
}

// One word of a label: its table entry, found as written or with a print
// hyphen taken out, and the separator (',' or ';') that follows it.
struct ReadWord {
  const LabelWord* entry = nullptr;
  std::string_view separator;
};

ReadWord read_label_word(std::string_view token) {
  ReadWord read;
  if (!token.empty() && (token.back() == ',' || token.back() == ';')) {
    read.separator = token.substr(token.size() - 1);
    token.remove_suffix(1);
  }
  read.entry = find_label_word(token);
  if (read.entry == nullptr && token.find('-') != std::string_view::npos) {
    std::string joined;
    for (char c : token) {
      if (c != '-') joined += c;
    }
    read.entry = find_label_word(joined);
  }
  return read;
}

}  // namespace

std::optional<PartOfSpeech> part_of_speech(std::string_view word) {
  struct Name {
    std::string_view written;
    PartOfSpeech part;
  };
  static constexpr Name kNames[] = {
      {"subst", {"s.", "substantiv"}},   {"s", {"s.", "substantiv"}},
      {"adj", {"adj.", "adjectiv"}},     {"adi", {"adj.", "adjectiv"}},
      {"verb", {"vb.", "verb"}},         {"vb", {"vb.", "verb"}},
      {"adv", {"adv.", "adverb"}},       {"interj", {"interj.", "interjecție"}},
      {"pron", {"pron.", "pronume"}},    {"prep", {"prep.", "prepoziție"}},
      {"conj", {"conj.", "conjuncție"}}, {"num", {"num.", "numeral"}},
  };
  for (const Name& name : kNames) {
    if (name.written == word) return name.part;
  }
  return std::nullopt;
}

std::optional<UsageLabel> usage_label(std::string_view text) {
  const std::vector<std::string_view> tokens = blank_separated(text);
  if (tokens.empty()) return std::nullopt;
  UsageLabel label;
  bool has_content = false;
  bool after_direction = false;  // 'nordul', 'sud-vestul': a region follows in the genitive
  for (std::string_view token : tokens) {
    const ReadWord read = read_label_word(token);
    if (read.entry == nullptr) return std::nullopt;
    has_content = has_content || read.entry->kind != Kind::connector;
    std::string_view description =
        read.entry->description.empty() ? read.entry->written : read.entry->description;
    if (after_direction && !read.entry->genitive.empty()) description = read.entry->genitive;
    const std::string_view word = read.entry->written;
    after_direction =
        word.size() > 2 && word.substr(word.size() - 2) == "ul" &&
        (word.find("nord") == 0 || word.find("sud") == 0 || word == "estul" || word == "vestul");
    if (!label.abbreviation.empty()) {
      label.abbreviation += ' ';
      label.description += ' ';
    }
    label.abbreviation += std::string(read.entry->written) + std::string(read.separator);
    label.description += std::string(description) + std::string(read.separator);
  }
  if (!has_content) return std::nullopt;
  return label;
}

bool is_broken_label(std::string_view text) {
  const std::vector<std::string_view> tokens = blank_separated(text);
  if (tokens.empty()) return true;
  for (std::string_view token : tokens) {
    const ReadWord read = read_label_word(token);
    if (read.entry == nullptr || read.entry->kind != Kind::connector) return false;
  }
  return true;
}

}  // namespace orzu::thesaurus
