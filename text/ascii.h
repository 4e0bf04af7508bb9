// ASCII byte classes and letter case: the few byte-level rules that every
// layer applies the same way.
//
// White space is the blank, tab, line feed, vertical tab, form feed and
// carriage return: the set of the C locale's isspace and of ECMAScript's \s
// among bytes. Letters and digits are the ASCII ones only; a byte above 0x7F
// (part of a multi-byte character, or a stray byte) is none of these, so the
// helpers accept any bytes. Pure functions, safe on any thread.
#pragma once

#include <string_view>

namespace orzu {

constexpr bool is_ascii_white_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

constexpr bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }

constexpr bool is_ascii_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

constexpr char to_ascii_lower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// True when both texts have the same length and the same bytes once ASCII
// letters are brought to lower case ("SEARCH" and "search"); every other
// byte must be equal.
bool equals_ignoring_ascii_case(std::string_view a, std::string_view b);

// The text without the white space at its two ends.
std::string_view trim_ascii_white_space(std::string_view text);

}  // namespace orzu
