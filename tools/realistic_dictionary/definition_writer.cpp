#include "tools/realistic_dictionary/definition_writer.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>
#include <numbers>

#include "text/letters.h"
#include "text/utf8.h"

namespace orzu::realistic {
namespace {

constexpr std::array<const char*, 44> kFunctionWords{
    "de",     "la",    "în",     "și",   "cu",  "a",     "care",  "pe",   "din",  "un",    "o",
    "al",     "ale",   "pentru", "sau",  "se",  "ce",    "mai",   "prin", "fi",   "este",  "sunt",
    "ca",     "către", "după",   "fără", "sub", "peste", "între", "unui", "unei", "cel",   "cea",
    "foarte", "mult",  "nu",     "lui",  "lor", "său",   "sa",    "când", "unde", "decât", "până"};

constexpr std::array<const char*, 10> kFormulas{"H_2O",   "CO_2",   "H_2SO_4", "CaCO_3", "m^2",
                                                "cm^{3}", "km^{2}", "10^{-3}", "N_2",    "O_3"};

constexpr std::size_t kKinds = 5;

std::size_t kind_index(AbbreviationKind kind) { return static_cast<std::size_t>(kind); }

bool is_common_noun(const LexemeEntry& lexeme) {
  return !lexeme.headword.empty() && to_lower_text(lexeme.headword) == lexeme.headword;
}

std::vector<std::size_t> shuffled_common_lexemes(const Lexicon& lexicon, uint64_t seed) {
  std::vector<std::size_t> order;
  for (std::size_t i = 0; i < lexicon.size(); ++i) {
    if (is_common_noun(lexicon[i])) order.push_back(i);
  }
  if (order.empty()) {  // a lexicon of proper names only still needs words
    for (std::size_t i = 0; i < lexicon.size(); ++i) order.push_back(i);
  }
  SeededRandom random(seed);
  for (std::size_t i = order.size(); i > 1; --i) {
    std::swap(order[i - 1], order[random.below(i)]);
  }
  return order;
}

// Zipf-Mandelbrot: the offset keeps the very first ranks from taking a
// tenth of all the text, as in real definitions, where the commonest
// content word is about one word in a hundred.
std::vector<double> frequency_weights(std::size_t count) {
  std::vector<double> weights(count);
  for (std::size_t rank = 0; rank < count; ++rank) {
    weights[rank] = 1.0 / (static_cast<double>(rank) + 10.0);
  }
  return weights;
}

std::string capitalized(std::string word) {
  CodePoints code_points = utf8_decode(word);
  if (code_points.empty()) return word;
  std::string first;
  utf8_encode_code_point(code_points[0], first);
  first = to_upper_latin(first);
  code_points.erase(code_points.begin());
  return first + utf8_encode(code_points);
}

}  // namespace

int lognormal_words(SeededRandom& random, double median, double sigma, int low, int high) {
  // Box-Muller on two uniform draws.
  const double u1 = 1.0 - random.unit();
  const double u2 = random.unit();
  const double normal = std::sqrt(-2.0 * std::log(u1)) * std::cos(2.0 * std::numbers::pi * u2);
  const double words = median * std::exp(sigma * normal);
  return std::clamp(static_cast<int>(std::lround(words)), low, high);
}

DefinitionWriter::DefinitionWriter(const Lexicon& lexicon,
                                   const std::vector<GeneratedSource>& sources, uint64_t seed)
    : lexicon_(lexicon),
      frequency_order_(shuffled_common_lexemes(lexicon, seed)),
      frequency_(frequency_weights(frequency_order_.size())),
      function_word_frequency_(zipf_weights(kFunctionWords.size(), 1.0)),
      catalogue_by_kind_(kKinds) {
  assert(!lexicon.empty());
  for (std::size_t i = 0; i < lexicon.size(); ++i) {
    if (lexicon[i].homonym_number > 0) homonyms_.push_back(i);
  }
  for (const CatalogueAbbreviation& entry : abbreviation_catalogue()) {
    catalogue_by_kind_[kind_index(entry.kind)].push_back(entry.abbrev);
  }
  for (const GeneratedSource& source : sources) {
    if (source.id < 0) continue;
    if (source_abbreviations_.size() <= static_cast<std::size_t>(source.id)) {
      source_abbreviations_.resize(static_cast<std::size_t>(source.id) + 1);
    }
    SourceAbbreviations& tables = source_abbreviations_[static_cast<std::size_t>(source.id)];
    tables.by_kind.assign(kKinds, {});
    for (const CatalogueAbbreviation& entry : abbreviation_catalogue()) {
      const bool listed =
          std::any_of(source.abbreviations.begin(), source.abbreviations.end(),
                      [&](const AbbreviationEntry& a) { return a.abbrev == entry.abbrev; });
      if (listed) tables.by_kind[kind_index(entry.kind)].push_back(entry.abbrev);
    }
  }
}

DefinitionWriter::Style DefinitionWriter::style_of(const GeneratedSource& source) const {
  if (source.shortname == "DSN" || source.shortname == "DAN") return Style::synonyms;
  if (source.shortname == "DOR" || source.shortname == "DPL") return Style::morphology;
  return Style::full;
}

const std::string& DefinitionWriter::abbreviation(const GeneratedSource& source,
                                                  AbbreviationKind kind,
                                                  SeededRandom& random) const {
  const std::size_t k = kind_index(kind);
  const std::vector<std::string>* choices = &catalogue_by_kind_[k];
  const auto id = static_cast<std::size_t>(source.id);
  // Mostly what the source lists; now and then one its table lacks.
  if (id < source_abbreviations_.size() && !source_abbreviations_[id].by_kind.empty() &&
      !source_abbreviations_[id].by_kind[k].empty() && !random.chance(0.04)) {
    choices = &source_abbreviations_[id].by_kind[k];
  }
  // Earlier entries of a kind are the commoner ones.
  const std::size_t n = choices->size();
  const std::size_t pick = std::min(random.below(n), random.below(n));
  return (*choices)[pick];
}

const LexemeForm& DefinitionWriter::content_form(SeededRandom& random) const {
  const LexemeEntry& lexeme = lexicon_[frequency_order_[frequency_.draw(random)]];
  // The headword's own form is the commonest in text.
  if (lexeme.forms.size() == 1 || random.chance(0.4)) return lexeme.forms.front();
  // unmunch lists the plain inflections before the prefixed derivations
  // ("re-", "ne-"), which running text uses less.
  const std::size_t n = lexeme.forms.size();
  return lexeme.forms[std::min(random.below(n), random.below(n))];
}

std::string DefinitionWriter::content_word(SeededRandom& random) const {
  return content_form(random).written;
}

void DefinitionWriter::write_head(const LexemeEntry& lexeme, bool upper, std::string& body) const {
  body += '@';
  body += upper ? to_upper_latin(lexeme.headword) : lexeme.headword;
  if (lexeme.homonym_number > 0) {
    body += '^';
    body += std::to_string(lexeme.homonym_number);
  }
  body += upper ? ",@ " : "@ ";
}

void DefinitionWriter::write_sentence(const GeneratedSource& source, int words,
                                      SeededRandom& random, std::string& body) const {
  for (int i = 0; i < words; ++i) {
    if (i > 0) body += random.chance(0.07) ? ", " : " ";
    if (i > 0 && random.chance(0.012)) {
      body += '#';
      body += abbreviation(source, AbbreviationKind::register_, random);
      body += "# ";
    }
    std::string word;
    if (i > 0 && i + 1 < words && random.chance(0.34)) {
      word = kFunctionWords[function_word_frequency_.draw(random)];
    } else {
      word = content_word(random);
    }
    if (i == 0) word = capitalized(std::move(word));
    const double markup = random.unit();
    if (markup < 0.012) {
      body += '$' + word + '$';
    } else if (markup < 0.015) {
      body += '%' + word + '%';
    } else {
      body += word;
    }
  }
  body += random.chance(0.15) ? ";" : ".";
}

void DefinitionWriter::write_full(const LexemeEntry& lexeme, const GeneratedSource& source,
                                  SeededRandom& random, std::string& body) const {
  write_head(lexeme, true, body);
  // A few inflected forms in italics.
  if (lexeme.forms.size() > 1 && random.chance(0.75)) {
    body += '$';
    const std::size_t shown = std::min<std::size_t>(lexeme.forms.size() - 1, random.between(1, 3));
    for (std::size_t i = 1; i <= shown; ++i) {
      if (i > 1) body += ", ";
      body +=
          lexeme.forms[random.between(1, static_cast<int64_t>(lexeme.forms.size()) - 1)].written;
    }
    body += ",$ ";
  }
  body += '#';
  body += abbreviation(source, AbbreviationKind::grammar, random);
  body += "# ";
  if (random.chance(0.25)) {
    body += '(';
    body += '#';
    body += abbreviation(
        source, random.chance(0.5) ? AbbreviationKind::register_ : AbbreviationKind::domain,
        random);
    body += "#) ";
  }

  const int total_words = lognormal_words(random, 28, 1.05, 2, 1100);
  if (total_words < 6) {
    // A pointer to another entry or a one-line gloss.
    if (random.chance(0.5) && !homonyms_.empty()) {
      body += "#V.# $";
      const LexemeEntry& other = lexicon_[homonyms_[random.below(homonyms_.size())]];
      body += other.headword + "^" + std::to_string(other.homonym_number) + "$.";
    } else {
      write_sentence(source, total_words, random, body);
    }
    return;
  }

  int remaining = total_words;
  int sense = 1;
  const bool numbered = total_words > 25;
  while (remaining > 0) {
    const int words = std::min(remaining, static_cast<int>(random.between(6, 30)));
    remaining -= words;
    if (numbered) {
      body += std::to_string(sense++);
      body += ". ";
    }
    if (random.chance(0.15)) {
      body += '(';
      body += '#';
      body += abbreviation(source, AbbreviationKind::domain, random);
      body += "#) ";
    }
    write_sentence(source, words, random, body);
    if (random.chance(0.02)) {
      body += " (";
      body += kFormulas[random.below(kFormulas.size())];
      body += ")";
    }
    if (remaining > 8 && random.chance(0.2)) {
      const int expression = std::min(remaining, static_cast<int>(random.between(5, 14)));
      remaining -= expression;
      body += " ** #";
      body += abbreviation(source, AbbreviationKind::structure, random);
      body += "# $";
      body += content_word(random) + " " + content_word(random);
      body += "$ = ";
      write_sentence(source, expression, random, body);
    } else if (remaining > 8 && random.chance(0.15)) {
      const int sub_sense = std::min(remaining, static_cast<int>(random.between(5, 14)));
      remaining -= sub_sense;
      body += " * ";
      write_sentence(source, sub_sense, random, body);
    }
    if (remaining > 0) body += ' ';
  }

  // The etymology closes most entries.
  const double etymology = random.unit();
  if (etymology < 0.55) {
    body += " – Din #";
    body += abbreviation(source, AbbreviationKind::language, random);
    body += "# $" + content_word(random) + "$";
    if (random.chance(0.3)) {
      body += ", #";
      body += abbreviation(source, AbbreviationKind::language, random);
      body += "# $" + content_word(random) + "$";
    }
    body += '.';
  } else if (etymology < 0.62) {
    body += " – #Et. nec.#";
  }
}

void DefinitionWriter::write_synonyms(const LexemeEntry& lexeme, const GeneratedSource& source,
                                      SeededRandom& random, std::string& body) const {
  write_head(lexeme, true, body);
  body += '#';
  body += abbreviation(source, AbbreviationKind::grammar, random);
  body += "# ";
  const int groups = static_cast<int>(random.between(1, 4));
  for (int group = 1; group <= groups; ++group) {
    if (groups > 1) body += std::to_string(group) + ". ";
    const int count = static_cast<int>(random.between(2, 9));
    for (int i = 0; i < count; ++i) {
      if (i > 0) body += ", ";
      if (random.chance(0.06)) {
        body += '(';
        body += '#';
        body += abbreviation(source, AbbreviationKind::register_, random);
        body += "#) ";
      }
      body += content_word(random);
    }
    body += group < groups ? ". " : ".";
  }
}

void DefinitionWriter::write_morphology(const LexemeEntry& lexeme, const GeneratedSource& source,
                                        SeededRandom& random, std::string& body) const {
  write_head(lexeme, false, body);
  body += '#';
  body += abbreviation(source, AbbreviationKind::grammar, random);
  body += '#';
  const std::size_t shown = std::min<std::size_t>(lexeme.forms.size() - 1, 4);
  for (std::size_t i = 1; i <= shown; ++i) {
    body += i == 1 ? ", #" : "; #";
    body += abbreviation(source, AbbreviationKind::grammar, random);
    body += "# $";
    body += lexeme.forms[i].written;
    body += '$';
  }
}

std::string DefinitionWriter::write(const LexemeEntry& lexeme, const GeneratedSource& source,
                                    SeededRandom& random) const {
  std::string body;
  switch (style_of(source)) {
    case Style::synonyms:
      write_synonyms(lexeme, source, random, body);
      break;
    case Style::morphology:
      write_morphology(lexeme, source, random, body);
      break;
    case Style::full:
      write_full(lexeme, source, random, body);
      break;
  }
  return body;
}

}  // namespace orzu::realistic
