// Adapts the arguments of an automation call to the requests layer's
// platform-neutral Argument (requests/argument.h).
//
// Each VARIANT becomes: absent for VT_EMPTY, VT_NULL and VT_ERROR (an
// optional argument the caller left out); an integer for VT_I4; a boolean for
// VT_BOOL; a text for VT_BSTR (a null BSTR is the empty text); any other
// value otherwise, by-reference values included. Every argument carries
// conversions to integer, boolean and text that call VariantChangeType
// (flags 0) on the original VARIANT, which reads through VT_BYREF; a failed
// conversion reports no value, so the option takes its default.
//
// Ownership: the conversions point at the caller's VARIANTs. REQUIRES: the
// DISPPARAMS outlive the returned arguments (true for the span of one Invoke).
// Thread-safety: an argument is used on the thread of its call.
#pragma once

#include <windows.h>

#include <oleauto.h>

#include <vector>

#include "requests/argument.h"

namespace orzu {

Argument argument_from_variant(const VARIANT& value);

// Positional arguments, position 0 first. rgvarg holds them last argument
// first; named arguments are not recognised, every entry counts as
// positional. Null parameters (or a null array) give no arguments.
std::vector<Argument> arguments_from_dispparams(const DISPPARAMS* parameters);

}  // namespace orzu
