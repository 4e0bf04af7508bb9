// format_markup: a definition body from the dictionary's compact markup to
// plain text.
//
// Steps, in this order, each on the result of the one before:
//   "**" to U+00A6 (pairs taken from the left), every other "*" to U+2022;
//   every '%' removed;
//   superscript and subscript numbers ("^2", "_12"), then braced ones
//   ("^{...}", "_{...}"), to one blank and their content, the blanks before
//   the marker included;
//   when `shorten` is set, the text cut to `truncate_length` code points (as
//   utf8_decode counts them, markup included; nothing marks the cut);
//   the abbreviations between '#' ("#pop.#") kept, expanded, or removed with
//   the blanks and the one comma that follow them, per `abbreviations`;
//   every '@', '#' and '$' removed.
// The output diacritic form is applied by the caller (SearchEngine), or by
// the last step when `output_form` names it.
//
// Malformed markup is never an error: a marker without its digits or closing
// brace stays, and a lone '#' is just removed. Every step is a linear scan
// (see text/markup_scanners.h), so no body, however long, can exhaust the
// stack. Pure apart from the expansion callback, which is called once per
// abbreviation in text order (an empty callback leaves them as written).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "text/abbreviation_expander.h"
#include "text/diacritic_variants.h"

namespace orzu {

enum class AbbreviationMode { original, expanded, none };

struct FormatSettings {
  // Cut the text to truncate_length code points.
  bool shorten = false;
  // A value below 0 counts as 0.
  int32_t truncate_length = 140;
  AbbreviationMode abbreviations = AbbreviationMode::none;
  // None: the s and t letters stay as they are. Otherwise the last step,
  // the markers' removal, also writes them in that form in the same pass.
  std::optional<DiacriticForm> output_form;
};

std::string format_markup(std::string_view body, const FormatSettings& settings,
                          const AbbreviationExpander& expand);

}  // namespace orzu
