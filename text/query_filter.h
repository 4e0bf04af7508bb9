// filter_query_text: what the search request keeps of the caller's text.
//
// A word character is an ASCII letter or digit, or any letter with a
// diacritic that DiacriticFoldTable knows (the Romanian ones among them).
// For a headword search the first run of word characters is kept; for a
// search inside definitions, word characters and tab, LF, CR and blank.
#pragma once

#include <string>
#include <string_view>

namespace orzu {

bool is_word_character(char32_t code_point);
std::string filter_query_text(std::string_view text, bool search_definitions);

}  // namespace orzu
