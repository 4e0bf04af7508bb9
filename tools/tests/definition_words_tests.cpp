#include "tools/dictionary_builder/definition_words.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orzu::builder {
namespace {

struct WordsCase {
  const char* body;
  std::vector<std::string> words;
};

TEST(DefinitionWords, SplitsTheReadableTextIntoCanonicalWords) {
  const WordsCase cases[] = {
      {"", {}},
      {"@CASĂ,@ $case,$ #s. f.# 1. Clădire", {"casă", "case", "1", "clădire"}},
      // Markers that the formatter drops do not split a word.
      {"@CAS@Ă, %la%rg", {"casă", "larg"}},
      // Cedilla letters are read as comma-below, capitals as small letters.
      {"ŢARĂ şi Ţinut", {"țară", "și", "ținut"}},
      {"Müller", {"muller"}},
      // Hyphens, apostrophes, dashes and quotes separate words.
      {"într-o zi—„bună”, n'avea", {"într", "o", "zi", "bună", "n", "avea"}},
      // Superscripts, subscripts and their braces separate words.
      {"casă^2 H_2O m^{3} CO_{2}", {"casă", "2", "h", "2o", "m", "3", "co", "2"}},
      {"*a* **b*** 10% din", {"a", "b", "10", "din"}},
      // An abbreviation takes no position; a lone '#' is dropped.
      {"vorbă #pop.# veche", {"vorbă", "veche"}},
      {"#înv.#, rar", {"rar"}},
      {"a # b", {"a", "b"}},
      {"x#a\nb#y", {"xa", "by"}},
  };
  for (const WordsCase& c : cases) {
    SCOPED_TRACE(c.body);
    EXPECT_EQ(definition_words(c.body), c.words);
  }
}

}  // namespace
}  // namespace orzu::builder
