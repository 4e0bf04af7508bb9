// Comma-below and cedilla forms of Romanian s and t, and the output form of
// a text.
//
// The dictionary and the queries write ș ț Ș Ț (comma below, U+0219 U+021B
// U+0218 U+021A); many texts and fonts still use ş ţ Ş Ţ (cedilla, U+015F
// U+0163 U+015E U+0162). The two maps pair the four letters of one form with
// the four of the other; they are built while the library is loaded and only
// read afterwards.
//
// On malformed input. comma_to_cedilla and cedilla_to_comma give exactly what
// decoding with utf8_decode, mapping each code point and encoding again gives
// (text/utf8.h): a well-formed text keeps every byte but those of the four
// letters, while a stray byte or an overlong form comes back as the UTF-8
// form of the code point it was read as (the lone byte E9 as "é"). Where
// such a rewrite must not happen, cedilla_to_comma_keeping_other_bytes
// changes the letters' own two-byte forms and leaves every other byte as it
// is. None of them fails. Pure functions, safe on any thread.
#pragma once

#include <string>
#include <string_view>

#include "text/letters.h"

namespace orzu {

// How s and t with a mark below are written: with cedilla or with comma
// below.
enum class DiacriticForm { cedilla, comma };

// Which letters with a diacritic the output keeps: all of them, the 14
// Romanian ones (the others folded), or none (text/letters.h folds them).
enum class OutputAlphabet { all, romanian, none };

const CodePointMap& comma_to_cedilla_map();
const CodePointMap& cedilla_to_comma_map();

// Each takes its text by value and rewrites it in place: pass a text that is
// no longer needed with std::move to spare the copy.
std::string comma_to_cedilla(std::string text);
std::string cedilla_to_comma(std::string text);

// The UTF-8 forms of ş ţ Ş Ţ replaced by those of ș ț Ș Ț; every other
// byte, malformed or not, stays.
std::string cedilla_to_comma_keeping_other_bytes(std::string_view text);

// A text in the caller's output form: s and t in `form`, then the letters
// with a diacritic that `alphabet` does not keep folded. Malformed input as
// for the functions above.
std::string apply_output_diacritics(std::string text, DiacriticForm form, OutputAlphabet alphabet);

// The two steps of apply_output_diacritics apart: the s/t form alone (after
// the bytes of `dropped`, ASCII bytes, at most four, are removed from the
// text, which a formatter's last step does anyway; in one pass while the
// text is well formed), and the alphabet alone.
std::string drop_bytes_then_output_form(std::string text, std::string_view dropped,
                                        DiacriticForm form);
std::string apply_output_alphabet(std::string text, OutputAlphabet alphabet);

}  // namespace orzu
