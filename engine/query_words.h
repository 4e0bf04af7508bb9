// split_query_words: the words of a text searched inside the definitions.
//
// A word is a maximal run of bytes that are not ASCII white space (blank,
// tab, line feed, vertical tab, form feed, carriage return; text/ascii.h);
// the words come in text order, repeats kept. Any other byte, a malformed
// one included, belongs to a word. The views point into the text given,
// which the caller keeps alive. Pure, safe on any thread.
#pragma once

#include <string_view>
#include <vector>

namespace orzu {

std::vector<std::string_view> split_query_words(std::string_view text);

}  // namespace orzu
