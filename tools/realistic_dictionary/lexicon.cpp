#include "tools/realistic_dictionary/lexicon.h"

#include <cassert>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

#include "text/diacritic_variants.h"
#include "text/utf8.h"
#include "tools/dictionary_builder/dictionary_records.h"

namespace orzu::realistic {
namespace {

char32_t upper_code_point(char32_t c) {
  if (c >= U'a' && c <= U'z') return c - 0x20;
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 0x20;
  if ((c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177)) return c & ~char32_t{1};
  if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return (c & 1) ? c : c - 1;
  if (c == 0x219 || c == 0x21B) return c - 1;  // ș ț
  return c;
}

// Which of `count` entries a scale keeps: entry i when the running share
// floor((i + 1) * scale) grows at i.
bool kept_at_scale(std::size_t index, double scale) {
  return std::floor(static_cast<double>(index + 1) * scale) >
         std::floor(static_cast<double>(index) * scale);
}

}  // namespace

std::string to_upper_latin(const std::string& text) {
  CodePoints code_points = utf8_decode(text);
  for (char32_t& c : code_points) c = upper_code_point(c);
  return utf8_encode(code_points);
}

LexemeForm normalize_form(const std::string& written) {
  builder::FormRecord record = builder::make_form(written);
  return LexemeForm{cedilla_to_comma(written), std::move(record.inflection_dia),
                    std::move(record.inflection)};
}

Lexicon make_lexicon(const WordList& words, double scale) {
  assert(scale > 0 && scale <= 1);
  Lexicon lexicon;
  std::unordered_map<std::string, int> headword_uses;
  for (std::size_t index = 0; index < words.size(); ++index) {
    if (scale < 1 && !kept_at_scale(index, scale)) continue;
    const StemEntry& entry = words[index];
    LexemeEntry lexeme;
    lexeme.id = static_cast<int64_t>(lexicon.size()) + 1;
    lexeme.headword = cedilla_to_comma(entry.stem);
    lexeme.homonym_number = ++headword_uses[lexeme.headword];
    std::unordered_set<std::string> seen;
    for (const std::string& written : entry.forms) {
      LexemeForm form = normalize_form(written);
      if (seen.insert(form.inflection_dia).second) lexeme.forms.push_back(std::move(form));
    }
    lexicon.push_back(std::move(lexeme));
  }
  // A headword used once carries no homonym number; the others keep 1, 2, ...
  for (LexemeEntry& lexeme : lexicon) {
    if (headword_uses[lexeme.headword] == 1) lexeme.homonym_number = 0;
  }
  return lexicon;
}

}  // namespace orzu::realistic
