// Letter case and diacritics: the lower-case rule, the 14 Romanian letters
// with diacritics, and the folding of diacritics through DiacriticFoldTable.
//
// Every operation returns a new string. The folding table is built once per
// process on first use, thread-safely, and only read afterwards.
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
