// The definition formatter on any body, under every option combination.
//
// Input: one byte choosing the truncation length (small lengths, negative
// ones included, or any 32-bit value from the next four bytes), then the
// body. Each body is formatted with and without shortening, in the three
// abbreviation modes, with an expansion that itself holds markers and with
// none, and compared with the plain step-by-step form the formatter's tests
// use. Each result is then put in the six output forms (two diacritic forms
// by three alphabets), which must hold no letter their form excludes.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "text/definition_formatter.h"
#include "text/diacritic_variants.h"
#include "text/letters.h"
#include "text/tests/plain_formatter.h"
#include "text/utf8.h"

namespace {

using namespace orzu;

constexpr AbbreviationMode kModes[] = {AbbreviationMode::original, AbbreviationMode::expanded,
                                       AbbreviationMode::none};

std::string marked_expansion(std::string_view abbreviation) {
  return abbreviation.size() % 2 == 0 ? std::string(abbreviation)
                                      : "@" + std::string(abbreviation) + "$#";
}

bool is_cedilla_letter(char32_t cp) {
  return cp == 0x15E || cp == 0x15F || cp == 0x162 || cp == 0x163;
}
bool is_comma_letter(char32_t cp) { return cp >= 0x218 && cp <= 0x21B; }

void check_output_forms(const std::string& text) {
  for (const DiacriticForm form : {DiacriticForm::cedilla, DiacriticForm::comma}) {
    for (const OutputAlphabet alphabet :
         {OutputAlphabet::all, OutputAlphabet::romanian, OutputAlphabet::none}) {
      const std::string shown = apply_output_diacritics(text, form, alphabet);
      for (const char32_t cp : utf8_decode(shown)) {
        if (form == DiacriticForm::comma) {
          fuzz::check(!is_cedilla_letter(cp), "a cedilla letter in the comma form", shown);
        } else {
          fuzz::check(!is_comma_letter(cp), "a comma-below letter in the cedilla form", shown);
        }
        const bool foldable = diacritic_fold_replacement(cp) != nullptr;
        if (alphabet == OutputAlphabet::none) {
          fuzz::check(!foldable, "a diacritic in the \"en\" alphabet", shown);
        }
        if (alphabet == OutputAlphabet::romanian) {
          fuzz::check(!foldable || is_romanian_diacritic(cp),
                      "a foreign diacritic in the \"ro\" alphabet", shown);
        }
      }
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  int32_t truncate_length = static_cast<int32_t>(data[0] & 0x3F) - 4;
  std::size_t body_start = 1;
  if ((data[0] & 0xC0) == 0xC0 && size >= 5) {
    std::memcpy(&truncate_length, data + 1, sizeof truncate_length);
    body_start = 5;
  }
  const std::string body(reinterpret_cast<const char*>(data + body_start), size - body_start);

  for (const bool shorten : {false, true}) {
    for (const AbbreviationMode mode : kModes) {
      for (const bool with_expander : {true, false}) {
        // Only the expanded mode calls the expansion.
        if (!with_expander && mode != AbbreviationMode::expanded) continue;
        const FormatSettings settings{shorten, truncate_length, mode};
        const AbbreviationExpander expand =
            with_expander ? AbbreviationExpander(marked_expansion) : AbbreviationExpander();
        const std::string formatted = format_markup(body, settings, expand);
        fuzz::check_equal("format_markup equals the steps one by one", formatted,
                          test::format_step_by_step(body, settings, expand));
        if (shorten && truncate_length >= 0) {
          // Expansions may lengthen the text, but without them the cut holds.
          if (!with_expander || mode != AbbreviationMode::expanded) {
            fuzz::check(utf8_decode(formatted).size() <= static_cast<std::size_t>(truncate_length),
                        "a shortened text longer than its limit", formatted);
          }
        }
        if (shorten && mode != AbbreviationMode::original) check_output_forms(formatted);
      }
    }
  }
  check_output_forms(body);
  return 0;
}
