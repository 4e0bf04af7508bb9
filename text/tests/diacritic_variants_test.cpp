#include "text/diacritic_variants.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

#include "text/utf8.h"

namespace orzu {
namespace {

TEST(CommaAndCedilla, SwapOnlyTheFourPairs) {
  EXPECT_EQ(cedilla_to_comma("şcoală, ţară ŞŢ"), "școală, țară ȘȚ");
  EXPECT_EQ(comma_to_cedilla("școală, țară ȘȚ"), "şcoală, ţară ŞŢ");
  EXPECT_EQ(comma_to_cedilla("mâine, înger, brânză, Ă"), "mâine, înger, brânză, Ă");
  EXPECT_EQ(comma_to_cedilla_map().size(), 4u);
  EXPECT_EQ(cedilla_to_comma_map().size(), 4u);
}

TEST(CommaAndCedilla, KeepingOtherBytesChangesTheLetterFormsAlone) {
  const struct {
    std::string text;
    std::string expected;
  } cases[] = {
      {"şi ţară Ş Ţ", "și țară Ș Ț"},
      {"\xE2", "\xE2"},                    // a stray byte stays a byte
      {"\xC5", "\xC5"},                    // a cut form stays
      {"s\xC5\x9F\xE9", "s\xC8\x99\xE9"},  // the letter changes, the stray byte does not
      {"\xC5\xDE", "\xC5\xDE"},            // no continuation byte, no letter
      {"\xC5\xC5\x9F", "\xC5\xC8\x99"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.text));
    EXPECT_EQ(cedilla_to_comma_keeping_other_bytes(c.text), c.expected);
  }
}

// What the two swaps mean: decode leniently, map each code point, encode.
std::string decode_map_encode(std::string_view text, const CodePointMap& map) {
  CodePoints code_points = utf8_decode(text);
  for (char32_t& cp : code_points) {
    if (const auto found = map.find(cp); found != map.end()) cp = found->second;
  }
  return utf8_encode(code_points);
}

// The byte-level swaps against the round trip over random byte strings:
// the eight letters, other two-, three- and four-byte forms, and every kind
// of malformed input the lenient decoder re-encodes (stray continuation
// bytes, C0/C1 and overlong forms of the letters, F8..FF, cut sequences),
// with ASCII runs of every length to move them across eight-byte words.
TEST(CommaAndCedilla, EqualDecodeMapEncodeOnRandomBytes) {
  const std::vector<std::string> pieces = {"a",
                                           "bc",
                                           "defghij",
                                           "klmnopqrstu",
                                           " ",
                                           "ș",
                                           "Ș",
                                           "ț",
                                           "Ț",
                                           "ş",
                                           "Ş",
                                           "ţ",
                                           "Ţ",
                                           "ă",
                                           "î",
                                           "\xC8",
                                           "\xC5",
                                           "\x98",
                                           "\x9E",
                                           "\xA3",
                                           "\xC8\x97",
                                           "\xC5\xA4",
                                           "\xC0\x80",
                                           "\xC1\xBF",
                                           "\xE0\x88\x98",
                                           "\xF0\x80\x88\x99",
                                           "\xE2\x80\x93",
                                           "\xE2\x80",
                                           "\xED\xA0\x80",
                                           "\xF0\x9F\x98\x80",
                                           "\xF4\x90\x80\x80",
                                           "\xF7\xBF\xBF\xBF",
                                           "\xF8",
                                           "\xFF",
                                           "\xDF\xBF"};
  std::mt19937 random(20251222);
  for (int round = 0; round < 100000; ++round) {
    std::string text;
    const int length = static_cast<int>(random() % 40);  // long enough for whole blocks
    for (int k = 0; k < length; ++k) text += pieces[random() % pieces.size()];
    SCOPED_TRACE(testing::PrintToString(text));
    ASSERT_EQ(comma_to_cedilla(text), decode_map_encode(text, comma_to_cedilla_map()));
    ASSERT_EQ(cedilla_to_comma(text), decode_map_encode(text, cedilla_to_comma_map()));
  }
}

TEST(ApplyOutputDiacritics, FollowsFormThenAlphabet) {
  struct Case {
    DiacriticForm form;
    OutputAlphabet alphabet;
    // Each text and what it becomes in that output form.
    std::vector<std::pair<std::string, std::string>> texts;
  };
  const Case cases[] = {
      {DiacriticForm::comma,
       OutputAlphabet::all,
       {{"şcoală, ţară", "școală, țară"},
        {"mâine, înger, brânză", "mâine, înger, brânză"},
        {"ş și Ţ Ț", "ș și Ț Ț"},
        // A stray byte anywhere sends the whole text through the round trip.
        {"ş\xE9ţ", "ș\xC3\xA9ț"}}},
      {DiacriticForm::cedilla,
       OutputAlphabet::all,
       {{"școală, țară", "şcoală, ţară"},
        {"şcoală, ţară", "şcoală, ţară"},
        {"ş și Ţ Ț", "ş şi Ţ Ţ"},
        {"ș\xE9ț", "ş\xC3\xA9ţ"}}},
      {DiacriticForm::cedilla, OutputAlphabet::romanian, {{"Müller ştie", "Muller ştie"}}},
      {DiacriticForm::comma, OutputAlphabet::romanian, {{"Müller ştie", "Muller știe"}}},
      {DiacriticForm::cedilla, OutputAlphabet::none, {{"Știință", "Stiinta"}}},
      {DiacriticForm::comma, OutputAlphabet::none, {{"Știință", "Stiinta"}}},
  };
  for (const Case& c : cases) {
    for (const auto& [text, expected] : c.texts) {
      SCOPED_TRACE(testing::Message() << text << " / " << static_cast<int>(c.form) << " / "
                                      << static_cast<int>(c.alphabet));
      EXPECT_EQ(apply_output_diacritics(text, c.form, c.alphabet), expected);
    }
  }
}

// Dropping the markers and writing the form in one pass gives what the two
// steps one after the other give, on any bytes.
TEST(OutputForm, InOnePassWithTheMarkersDroppedAsInTwoSteps) {
  const std::vector<std::string> pieces = {"a",
                                           "bc",
                                           "defghij",
                                           "klmnopqrstuvw",
                                           " ",
                                           "@",
                                           "#",
                                           "$",
                                           "ș",
                                           "Ș",
                                           "ț",
                                           "Ț",
                                           "ş",
                                           "Ţ",
                                           "ă",
                                           "î",
                                           "•",
                                           "–",
                                           "\xC8",
                                           "\xC5",
                                           "\x99",
                                           "\xA3",
                                           "\xE2\x80",
                                           "\xED\xA0\x80",
                                           "\xE0\xA0\x80",
                                           "\xC0\x80",
                                           "\xF0\x9F\x98\x80",
                                           "\xFF"};
  std::mt19937 random(8080);
  for (int round = 0; round < 40000; ++round) {
    std::string text;
    const int length = static_cast<int>(random() % 60);
    for (int k = 0; k < length; ++k) text += pieces[random() % pieces.size()];
    SCOPED_TRACE(testing::PrintToString(text));
    std::string without_markers;
    for (const char c : text) {
      if (c != '@' && c != '#' && c != '$') without_markers += c;
    }
    for (const DiacriticForm form : {DiacriticForm::cedilla, DiacriticForm::comma}) {
      ASSERT_EQ(drop_bytes_then_output_form(text, "@#$", form),
                apply_output_diacritics(without_markers, form, OutputAlphabet::all));
    }
  }
}

}  // namespace
}  // namespace orzu
