#include "text/definition_formatter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "text/tests/plain_formatter.h"

namespace orzu {
namespace {

struct FormatCase {
  std::string body;
  FormatSettings settings;
  std::string expected;
};

constexpr FormatSettings kDefaults{};
constexpr FormatSettings kOriginal{false, 140, AbbreviationMode::original, {}};
constexpr FormatSettings kExpanded{false, 140, AbbreviationMode::expanded, {}};
constexpr FormatSettings kShortFive{true, 5, AbbreviationMode::none, {}};
constexpr FormatSettings kShortSixOriginal{true, 6, AbbreviationMode::original, {}};

std::string expand_from_table(std::string_view abbreviation) {
  static const std::map<std::string, std::string, std::less<>> table = {{"pop.", "popular"}};
  const auto found = table.find(abbreviation);
  return found == table.end() ? std::string(abbreviation) : found->second;
}

TEST(FormatMarkup, ResolvesTheMarkupStepByStep) {
  const FormatCase cases[] = {
      {"@CASĂ@ s. f.^2", kDefaults, "CASĂ s. f. 2"},
      {"*a* ** b", kDefaults, "•a• ¦ b"},
      {"***", kDefaults, "¦•"},
      {"****", kDefaults, "¦¦"},
      // The pairs of asterisks are read before '%' goes.
      {"*%*", kDefaults, "••"},
      {"10% din", kDefaults, "10 din"},
      {"a^{b c}", kDefaults, "a b c"},
      {"x^y", kDefaults, "x^y"},
      {"casă ^12, H_2O", kDefaults, "casă 12, H 2O"},
      {"m^{2} x^{}", kDefaults, "m 2 x "},
      // A superscript number inside braces is resolved before the braces.
      {"a^{x^2}", kDefaults, "a x 2"},
      // Subscript numbers go before braced superscripts.
      {"^{_2}", kDefaults, "  2"},
      {"vorbă #pop.# veche", kOriginal, "vorbă pop. veche"},
      {"vorbă #pop.# veche", kDefaults, "vorbă veche"},
      {"#înv.#, rar", kDefaults, "rar"},
      {"vorbă #pop.# veche", kExpanded, "vorbă popular veche"},
      {"vorbă #reg.# veche", kExpanded, "vorbă reg. veche"},
      {"a # b", kDefaults, "a  b"},
      {"$x$ @y@ #", kOriginal, "x y "},
      {"", kDefaults, ""},
      {"abcdefgh", kShortFive, "abcde"},
      {"ăîâăîxyz", kShortFive, "ăîâăî"},
      {"abcde", kShortFive, "abcde"},
      // The count includes the markup; a cut inside an abbreviation leaves a
      // lone '#' that goes with the other markers.
      {"ab #pop.# c", kShortSixOriginal, "ab po"},
      {"*ab*cdef", kShortFive, "•ab•c"},
  };
  for (const FormatCase& c : cases) {
    SCOPED_TRACE(c.body);
    EXPECT_EQ(format_markup(c.body, c.settings, expand_from_table), c.expected);
  }
}

TEST(FormatMarkup, ShortensByCodePointsAsDecoded) {
  // A stray byte counts as one code point and, once cut, comes back as its
  // Latin-1 letter; a text that is not cut keeps its bytes.
  EXPECT_EQ(format_markup("\xE9\xE9\xE9\xE9\xE9\xE9", kShortFive, nullptr), "ééééé");
  EXPECT_EQ(format_markup("\xE9\xE9", kShortFive, nullptr), "\xE9\xE9");
}

TEST(FormatMarkup, AsksForEachAbbreviationInTextOrder) {
  std::string asked;
  const auto record = [&asked](std::string_view abbreviation) {
    asked += std::string(abbreviation) + "|";
    return std::string("[") + std::string(abbreviation) + "]";
  };
  EXPECT_EQ(format_markup("#a.# x #b c# #a.#", kExpanded, record), "[a.] x [b c] [a.]");
  EXPECT_EQ(asked, "a.|b c|a.|");
}

// The formatter's shortcuts (steps left out when their marker is absent,
// markers removed in place, eight bytes at a time) against the steps one by
// one, over random bodies of markup, letters and stray bytes, with
// expansions that themselves hold markers.
TEST(FormatMarkup, EqualsTheStepsOneByOne) {
  const std::vector<std::string> pieces = {
      "*",    "**",           "%", "@", "#",  "$",   "^",        "_", "^2", "_{",   "^{",
      "}",    "#pop.#",       ",", " ", "\n", "abc", "defghijk", "ș", "ă",  "\xE9", "\xC8",
      "\x98", "\xE2\x80\x93", "1"};
  const auto expand = [](std::string_view abbreviation) {
    return abbreviation.size() % 2 == 0 ? std::string(abbreviation)
                                        : "@" + std::string(abbreviation) + "$#";
  };
  const FormatSettings modes[] = {kDefaults,
                                  kOriginal,
                                  kExpanded,
                                  kShortFive,
                                  kShortSixOriginal,
                                  {true, 0, AbbreviationMode::expanded, {}},
                                  {true, -3, AbbreviationMode::none, {}},
                                  {true, 17, AbbreviationMode::none, {}}};
  std::mt19937 random(20251223);
  for (int round = 0; round < 20000; ++round) {
    std::string body;
    const int length = static_cast<int>(random() % 24);
    for (int k = 0; k < length; ++k) body += pieces[random() % pieces.size()];
    SCOPED_TRACE(testing::PrintToString(body));
    for (const FormatSettings& settings : modes) {
      ASSERT_EQ(format_markup(body, settings, expand), test::format_step_by_step(body, settings, expand));
    }
  }
}

// Bodies that make a backtracking matcher recurse once per byte: each is
// formatted in every mode without exhausting the stack or taking quadratic
// time.
TEST(FormatMarkup, FormatsHugeMalformedBodies) {
  constexpr std::size_t kSize = 4 << 20;
  std::string unclosed = "#" + std::string(kSize, 'a');
  std::string carets;
  while (carets.size() < kSize) carets += "^_ ^{ _{x ";
  std::string hashes_and_breaks;
  while (hashes_and_breaks.size() < kSize) hashes_and_breaks += "##\n# a";
  const std::string stars(kSize, '*');
  const FormatSettings modes[] = {kDefaults, kOriginal, kExpanded, kShortFive};
  for (const FormatSettings& settings : modes) {
    EXPECT_EQ(format_markup(unclosed, settings, expand_from_table).size(),
              settings.shorten ? 4u : kSize);
    EXPECT_FALSE(format_markup(carets, settings, expand_from_table).empty());
    EXPECT_FALSE(format_markup(hashes_and_breaks, settings, expand_from_table).empty());
    const std::string bars = format_markup(stars, settings, expand_from_table);
    EXPECT_EQ(bars.size(), settings.shorten ? 10u : kSize);  // two bytes per pair
  }
}

}  // namespace
}  // namespace orzu
