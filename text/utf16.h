// UTF-16 and UTF-8 conversions for the texts that cross the platform
// boundary: the database path and the stored open-error message.
//
// Both directions accept any input and never fail. Ill-formed input is
// replaced, not rejected: a lone surrogate in UTF-16, and in UTF-8 every
// maximal ill-formed subpart (a stray continuation byte, a truncated
// sequence, an overlong form, an encoded surrogate or a value above
// U+10FFFF), each become one U+FFFD REPLACEMENT CHARACTER. Embedded NUL
// characters are converted like any other. This is the Unicode replacement
// rule that the platforms' own converters follow; text/utf8.h's lenient
// decoder, which reads a stray byte as its Latin-1 code point, is for the
// texts inside the system. Pure functions, safe on any thread.
#pragma once

#include <string>
#include <string_view>

namespace orzu {

std::string utf16_to_utf8(std::u16string_view text);
std::u16string utf8_to_utf16(std::string_view text);

// The text up to its first NUL character (all of it when it holds none), as
// a platform's NUL-terminated buffer would hand it over.
std::u16string_view up_to_first_nul(std::u16string_view text);

}  // namespace orzu
