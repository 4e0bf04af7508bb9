#include "text/markup_scanners.h"

#include <gtest/gtest.h>

#include <random>
#include <regex>
#include <string>
#include <vector>

namespace orzu {
namespace {

// What std::regex makes of the same pattern: the meaning the scans must keep.
struct RegexRule {
  std::regex pattern;
  const char* replacement;

  std::string replace_all(const std::string& text) const {
    return std::regex_replace(text, pattern, replacement);
  }
};

RegexRule rule(const char* pattern, const char* replacement) {
  return {std::regex(pattern, std::regex::ECMAScript), replacement};
}

std::string regex_expand(const std::string& text, const AbbreviationExpander& expand) {
  static const std::regex pattern("#(.+?)#", std::regex::ECMAScript);
  std::string out;
  auto copied = text.cbegin();
  for (std::sregex_iterator match(text.begin(), text.end(), pattern), end; match != end; ++match) {
    out.append(copied, (*match)[0].first);
    out += '#' + expand((*match)[1].str()) + '#';
    copied = (*match)[0].second;
  }
  out.append(copied, text.cend());
  return out;
}

// Stands for the abbreviation table; its answer shows which text it got.
std::string bracket(std::string_view abbreviation) { return "<" + std::string(abbreviation) + ">"; }

TEST(MarkupScanners, ReplaceLikeTheirExpressions) {
  const std::pair<std::string, std::string> superscripts[] = {
      {"casă^2", "casă 2"}, {"casă ^12", "casă 12"}, {"a \t^3^4b", "a 3 4b"}, {"x^y", "x^y"},
      {"^", "^"},           {" ^ 1", " ^ 1"},
  };
  for (const auto& [text, expected] : superscripts) {
    SCOPED_TRACE(text);
    EXPECT_EQ(replace_script_numbers(text, '^'), expected);
  }
  EXPECT_EQ(replace_script_numbers("H_2O ^2", '_'), "H 2O ^2");
  EXPECT_EQ(replace_braced_scripts("m^{2} x^{} a ^{b c}", '^'), "m 2 x  a b c");
  EXPECT_EQ(replace_braced_scripts("a_{i}_{j", '_'), "a i_{j");
  EXPECT_EQ(expand_abbreviations("vorbă #pop.# veche, ##x# #a\nb# #", bracket),
            "vorbă #<pop.># veche, #<#x># #a\nb#< >#");
  EXPECT_EQ(remove_abbreviations("vorbă #pop.# veche"), "vorbă veche");
  EXPECT_EQ(remove_abbreviations("#înv.#, rar"), "rar");
  EXPECT_EQ(remove_abbreviations("a #b# ,, c #d\n#e"), "a , c #d\n#e");
}

// The scans against std::regex over many random short bodies built from the
// bytes that matter to the expressions, byte for byte.
TEST(MarkupScanners, EqualStdRegexOnGeneratedBodies) {
  const std::vector<std::string> pieces = {"#",        "#",    "^", "_",  "^{", "_{", "^1", "{",
                                           "}",        ",",    " ", "  ", "\t", "\n", "\r", "\v",
                                           "\f",       "0",    "7", "42", "a",  "Z",  "ă",  "ș",
                                           "\xC2\xA0", "\x85", "*", "%",  "@",  "$",  "."};
  const RegexRule superscript = rule("\\s*\\^(\\d+)", " $1");
  const RegexRule subscript = rule("\\s*_(\\d+)", " $1");
  const RegexRule braced_superscript = rule("\\s*\\^\\{([^}]*)\\}", " $1");
  const RegexRule braced_subscript = rule("\\s*_\\{([^}]*)\\}", " $1");
  const RegexRule removal = rule("#.+?#\\s*,?\\s*", "");
  std::mt19937 random(20240601);
  for (int round = 0; round < 50000; ++round) {
    std::string body;
    const int length = static_cast<int>(random() % 16);
    for (int k = 0; k < length; ++k) body += pieces[random() % pieces.size()];
    SCOPED_TRACE(testing::PrintToString(body));
    ASSERT_EQ(replace_script_numbers(body, '^'), superscript.replace_all(body));
    ASSERT_EQ(replace_script_numbers(body, '_'), subscript.replace_all(body));
    ASSERT_EQ(replace_braced_scripts(body, '^'), braced_superscript.replace_all(body));
    ASSERT_EQ(replace_braced_scripts(body, '_'), braced_subscript.replace_all(body));
    ASSERT_EQ(expand_abbreviations(body, bracket), regex_expand(body, bracket));
    ASSERT_EQ(remove_abbreviations(body), removal.replace_all(body));
  }
}

}  // namespace
}  // namespace orzu
