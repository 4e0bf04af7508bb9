// Text at the automation boundary: UTF-16 BSTRs in, UTF-16 BSTRs out, UTF-8
// everywhere behind.
//
// All conversions use the platform's UTF-8 code page with no flags, so
// ill-formed input (a lone surrogate, a stray byte) is replaced by U+FFFD
// rather than rejected. Pure functions, safe on any thread.
#pragma once

#include <windows.h>

#include <oleauto.h>

#include <string>
#include <string_view>

namespace orzu {

// A null BSTR or one of length 0 gives the empty string. The length is
// SysStringLen, so embedded NUL characters are converted like any other.
std::string bstr_to_utf8(BSTR text);

// UTF-16 text of `length` code units, or up to its first NUL when length is
// -1. Null text gives the empty string.
std::string wide_to_utf8(const wchar_t* text, int length);

// A newly allocated BSTR that the caller owns; never null: the empty string
// (or text that converts to nothing) gives a BSTR of length 0.
// Throws std::bad_alloc when the BSTR cannot be allocated.
BSTR utf8_to_bstr(std::string_view text);

}  // namespace orzu
