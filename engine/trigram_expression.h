// trigram_expression: the FTS5 query that asks the trigram index for every
// form sharing at least one trigram with a text.
//
// Every run of three bytes of the text becomes a quoted phrase (a double
// quote inside doubled), the phrases joined by " OR ": 'casa' gives
// "cas" OR "asa". Repeats stay, and a multi-byte character may be cut across
// two trigrams, as the trigram tokenizer cuts the stored forms. A text of
// fewer than three bytes gives the empty expression. Pure, safe on any
// thread.
#pragma once

#include <string>
#include <string_view>

namespace orzu {

std::string trigram_expression(std::string_view text);

}  // namespace orzu
