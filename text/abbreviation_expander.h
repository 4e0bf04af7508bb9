// AbbreviationExpander: what the definition formatter asks for each
// abbreviation of a body (the text between two '#'): its expansion. Called
// once per abbreviation, in text order, on the formatter's thread; an empty
// expander leaves the abbreviations as written.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace orzu {

using AbbreviationExpander = std::function<std::string(std::string_view abbreviation)>;

}  // namespace orzu
