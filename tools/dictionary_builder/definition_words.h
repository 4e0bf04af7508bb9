// definition_words: the words of a definition body, as the word-position
// table `defindex` counts them.
//
// The body is read much as a reader sees it after formatting:
//   - The markers '@', '$' and '%' are removed without splitting a word
//     ('@CAS@Ă' reads 'CASĂ'), as the formatter removes them.
//   - An abbreviation, a '#' followed by at least one byte and the next '#'
//     on the same line, is skipped whole: it is not part of the body's own
//     wording, and counting it would make the search find 'pop' in every
//     body marked '#pop.#'. A '#' without a partner is removed.
//   - A word is a maximal run of word characters: ASCII letters and digits
//     and the letters with diacritics that the search request's input filter
//     keeps (is_word_character). Everything else separates words: blanks,
//     punctuation, hyphens and apostrophes ('într-o' is 'într' and 'o'),
//     the asterisks, and the carets, underscores and braces of superscripts
//     and subscripts ('casă^2' is 'casă' and '2').
//   - Each word is brought to canonical_word (dictionary_records.h), the form
//     that the engine's queries and the column `inflection_dia` use.
// Positions are the indexes of the returned list, from 0; every word counts,
// stop words and numbers included.
//
// Malformed UTF-8 is read leniently, as utf8_decode reads it. Pure, safe on
// any thread.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace orzu::builder {

std::vector<std::string> definition_words(std::string_view body);

}  // namespace orzu::builder
