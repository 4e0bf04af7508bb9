// format_markup: a definition body from the dictionary's compact markup to
// plain text.
//
// Steps, in order: "**" to U+00A6, "*" to U+2022, '%' removed, superscripts
// and subscripts ("^2", "_2", "^{...}", "_{...}") to a blank and their
// content, optional shortening to a number of code points, abbreviations
// between '#' kept, expanded or removed, the markers '@', '#' and '$' removed.
// The output diacritic form is applied by the caller (SearchEngine). Every
// step is a linear scan: no body, however long or malformed, can exhaust the
// stack. Pure apart from the expansion callback.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace orzu {

enum class AbbreviationMode { original, expanded, none };

struct FormatSettings {
  bool shorten = false;
  int32_t truncate_length = 140;
  AbbreviationMode abbreviations = AbbreviationMode::none;
};

// The expansion of one abbreviation (the text between two '#').
using AbbreviationExpander = std::function<std::string(std::string_view abbreviation)>;

std::string format_markup(std::string body, const FormatSettings& settings,
                          const AbbreviationExpander& expand);

}  // namespace orzu
