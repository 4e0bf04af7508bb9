// The byte classes a pattern names: `\d \w \s` and their complements, and
// the `[:name:]` classes of the "C" locale, with the character tests the
// scanner shares. Pure functions.
#pragma once

#include <optional>
#include <string_view>

#include "text/regex/byte_set.h"

namespace orzu {

inline bool is_decimal_digit(unsigned char byte) { return byte >= '0' && byte <= '9'; }

// 0 to 15, or -1 for a byte that is not a hex digit.
int hex_digit_value(unsigned char byte);

unsigned char ascii_lower(unsigned char byte);

// The class of a lower-case name std::regex knows ("digit", "alpha", ... and
// "d", "w", "s"); nothing for another name.
std::optional<ByteSet> named_byte_class(std::string_view name);

// \d \w \s for the letters d w s, their complements for D W S.
ByteSet escape_byte_class(unsigned char letter);

}  // namespace orzu
