// Adapts the arguments of an automation call to the requests layer's
// platform-neutral Argument (requests/argument.h).
//
// Each VARIANT becomes absent for VT_EMPTY, VT_NULL and VT_ERROR (an
// optional argument the caller left out), and otherwise a converted value
// holding what it is as an integer, a boolean and a text, read once when the
// arguments are made: the value itself for its own kind (VT_I4, VT_BOOL,
// VT_BSTR, a null BSTR being the empty text), VariantChangeType (flags 0) for
// the others, which reads through VT_BYREF; a failed conversion gives no
// reading, so the option takes its default. (An object argument is thereby
// asked for its default value up to three times, once per kind.)
//
// The arguments own what they hold; the DISPPARAMS are only read during the
// call. Thread-safety: made on the thread of the call.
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
