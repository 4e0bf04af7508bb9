// Comma-below and cedilla forms of Romanian s and t, and the output choices.
//
// The two maps are built when the library is loaded and only read
// afterwards. apply_output_diacritics brings a text to the caller's written
// form ("sedila" or "comma") and alphabet ("all", "ro" or "en"); any other
// word counts as the default ("sedila", "all").
#pragma once

#include <string>
#include <string_view>

#include "text/letters.h"

namespace orzu {

const CodePointMap& comma_to_cedilla_map();
const CodePointMap& cedilla_to_comma_map();

std::string comma_to_cedilla(std::string_view text);
std::string cedilla_to_comma(std::string_view text);

std::string apply_output_diacritics(std::string_view text, std::string_view diacritic_form,
                                    std::string_view alphabet);

}  // namespace orzu
