// UTF-8 and code points.
//
// utf8_decode is lenient: it never fails and never drops a byte. A byte that
// does not start a complete, well-formed sequence is read as the code point
// of its own value (in effect Latin-1). No check is made for overlong forms,
// surrogates or values above U+10FFFF, and utf8_encode writes whatever value
// it is given. Pure functions, safe on any thread.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orzu {

using CodePoints = std::vector<char32_t>;

CodePoints utf8_decode(std::string_view text);
void utf8_encode_code_point(char32_t code_point, std::string& out);
std::string utf8_encode(const CodePoints& code_points);

// The strict rule, for checking input rather than reading it: the offset of
// the first byte that does not begin a well-formed UTF-8 sequence (no
// overlong form, no surrogate, nothing above U+10FFFF, no cut sequence), or
// nullopt when the whole text is well-formed.
std::optional<std::size_t> first_invalid_utf8_offset(std::string_view text);

// True when any byte is above 0x7E (DEL counts).
bool has_non_ascii(std::string_view text);

}  // namespace orzu
