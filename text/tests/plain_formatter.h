// format_step_by_step: the definition formatter as its contract states it,
// the plain reference that the formatter's tests and its fuzz target compare
// format_markup with. Every step runs on the whole text, in order, each by the
// plainest means (text/definition_formatter.h lists the steps).
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

#include "text/definition_formatter.h"
#include "text/markup_scanners.h"
#include "text/utf8.h"

namespace orzu::test {

inline std::string format_step_by_step(std::string_view body, const FormatSettings& settings,
                                       const AbbreviationExpander& expand) {
  std::string text;
  for (std::size_t i = 0; i < body.size(); ++i) {
    if (body[i] == '%') continue;
    if (body[i] != '*') {
      text += body[i];
    } else if (i + 1 < body.size() && body[i + 1] == '*') {
      text += "\xC2\xA6";
      ++i;
    } else {
      text += "\xE2\x80\xA2";
    }
  }
  text = replace_script_numbers(text, '^');
  text = replace_script_numbers(text, '_');
  text = replace_braced_scripts(text, '^');
  text = replace_braced_scripts(text, '_');
  if (settings.shorten) {
    const CodePoints code_points = utf8_decode(text);
    const auto limit = static_cast<std::size_t>(std::max(settings.truncate_length, 0));
    if (code_points.size() > limit) {
      text = utf8_encode(CodePoints(code_points.begin(), code_points.begin() + limit));
    }
  }
  if (settings.abbreviations == AbbreviationMode::expanded && expand) {
    text = expand_abbreviations(text, expand);
  } else if (settings.abbreviations == AbbreviationMode::none) {
    text = remove_abbreviations(text);
  }
  std::erase_if(text, [](char c) { return c == '@' || c == '#' || c == '$'; });
  return text;
}

}  // namespace orzu::test
