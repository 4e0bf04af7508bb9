// The canonical form of a query and the explicit forms a query can take.
//
// normalize_query brings any text to the form in which the engine compares
// words: no double quotes, apostrophes or semicolons, foreign diacritics
// folded, lower case, comma-below ș and ț, no leading or trailing blanks and
// single blanks between words (only the blank 0x20 is touched; tabs and line
// breaks stay).
//
// The four explicit forms are defined by these ECMAScript patterns, where \s
// is a blank, tab, line feed, vertical tab, form feed or carriage return and
// \d an ASCII digit; each is recognised by a single scan of the text that
// gives exactly what the pattern gives (no regular-expression engine runs):
//   definition number  "^def:\s*(\d+)\s*$"  the whole text
//   definition text    "^def:\s*(.*)"       from the start of the text
//   headword number    "^cuv:\s*(\d+)\s*$"  the whole text
//   slashed pattern    "^\s*/(.+)/\s*$"     the whole text
// A number has as many digits as the text holds; one beyond the range of a
// signed 64-bit integer reads as the largest 64-bit value.
//
// The views returned point into the text given, which the caller keeps
// alive. All functions are pure, safe on any thread, and accept any bytes:
// the length of a text never threatens the stack.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orzu {

std::string normalize_query(std::string_view text);

// 'def: 12' → 12.
std::optional<int64_t> match_definition_number(std::string_view text);
// 'def: casă mare' → 'casă mare': the rest of the first line after "def:"
// and the white space that follows it (possibly empty).
std::optional<std::string_view> match_definition_text(std::string_view text);
// 'cuv: 7' → 7.
std::optional<int64_t> match_headword_number(std::string_view text);
// ' /a/b/ ' → 'a/b': everything between the first and the last slash, at
// least one byte and no line break.
std::optional<std::string_view> match_slashed_pattern(std::string_view text);

// True when the text holds '*' or '?' anywhere.
bool has_wildcards(std::string_view text);

}  // namespace orzu
