// Letter case and diacritics: the lower-case rule, the 14 Romanian letters
// with diacritics, and the folding of diacritics through DiacriticFoldTable.
//
// Every operation returns a new string. Texts are read as utf8_decode reads
// them and written as utf8_encode writes them: a stray byte or an overlong
// form comes back as the UTF-8 form of the code point it was read as (the
// single byte E9 as "é"); well-formed text keeps its bytes where nothing
// changes.
//
// DiacriticFoldTable (177 keys: U+00C0..U+017E and U+0218..U+021B, without
// × ÷ and the 16 letters the dictionary never folds, Ĕ ĕ Ĭ ĭ Ĳ ĳ ĸ Ŀ ŀ ŉ Ŋ ŋ
// Ŏ ŏ Ŗ ŗ; so ſ, just above the range, is not a key either) is
// built once per process on first use, thread-safely, and only read
// afterwards; it is held as an array indexed by code point.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>

namespace orzu {

// Â â Î î Ă ă Ş ş Ţ ţ (cedilla) Ș ș Ț ț (comma below).
bool is_romanian_diacritic(char32_t code_point);

// The ASCII replacement of a letter with a diacritic ("A", "ss", "Th", ...),
// or nullptr when the code point is not in DiacriticFoldTable.
const char* diacritic_fold_replacement(char32_t code_point);

std::string to_lower_text(std::string_view text);

std::string fold_diacritics(std::string_view text, bool keep_romanian);
// Keeps the 14 Romanian letters, folds every other letter with a diacritic.
std::string fold_foreign_diacritics(std::string_view text);
// Folds every letter with a diacritic, the Romanian ones included.
std::string fold_all_diacritics(std::string_view text);

using CodePointMap = std::unordered_map<char32_t, char32_t>;
std::string map_code_points(std::string_view text, const CodePointMap& map);

}  // namespace orzu
