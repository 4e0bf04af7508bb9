#include "text/diacritic_variants.h"

#include <gtest/gtest.h>

namespace orzu {
namespace {

TEST(CommaAndCedilla, SwapOnlyTheFourPairs) {
  EXPECT_EQ(cedilla_to_comma("şcoală, ţară ŞŢ"), "școală, țară ȘȚ");
  EXPECT_EQ(comma_to_cedilla("școală, țară ȘȚ"), "şcoală, ţară ŞŢ");
  EXPECT_EQ(comma_to_cedilla("mâine, înger, brânză, Ă"), "mâine, înger, brânză, Ă");
  EXPECT_EQ(comma_to_cedilla_map().size(), 4u);
  EXPECT_EQ(cedilla_to_comma_map().size(), 4u);
}

TEST(ApplyOutputDiacritics, FollowsFormThenAlphabet) {
  struct Case {
    std::string text;
    std::string form;
    std::string alphabet;
    std::string expected;
  };
  const Case cases[] = {
      {"şcoală, ţară", "comma", "all", "școală, țară"},
      {"școală, țară", "sedila", "all", "şcoală, ţară"},
      {"şcoală, ţară", "sedila", "all", "şcoală, ţară"},
      {"mâine, înger, brânză", "comma", "all", "mâine, înger, brânză"},
      {"Müller ştie", "sedila", "ro", "Muller ştie"},
      {"Müller ştie", "comma", "ro", "Muller știe"},
      {"Știință", "sedila", "en", "Stiinta"},
      {"Știință", "comma", "en", "Stiinta"},
      {"ş și Ţ Ț", "comma", "all", "ș și Ț Ț"},
      {"ş și Ţ Ț", "sedila", "all", "ş şi Ţ Ţ"},
      // Words that are not accepted count as the defaults.
      {"școală", "Comma", "RO", "şcoală"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text + " / " + c.form + " / " + c.alphabet);
    EXPECT_EQ(apply_output_diacritics(c.text, c.form, c.alphabet), c.expected);
  }
}

}  // namespace
}  // namespace orzu
