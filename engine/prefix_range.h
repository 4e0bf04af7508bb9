// letter_prefix and prefix_upper_bound: the index range of a pattern look-up.
//
// A wildcard or regular-expression look-up whose pattern starts with ASCII
// letters only needs the forms in [prefix, bound) in byte order, the range
// an index on the compared column can serve; the pattern test then runs on
// those rows alone.
//
// letter_prefix('ca*') is 'ca': the run of ASCII letters at the start; any
// other byte ends it, a byte of a multi-byte character included.
// prefix_upper_bound('az') is 'ba': the smallest text above every text that
// starts with the prefix, made by carrying over trailing 'z'/'Z'; a prefix
// of 'z' and 'Z' only has no bound. REQUIRES: the prefix holds ASCII letters
// only (as letter_prefix returns). Pure functions.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace orzu {

std::string_view letter_prefix(std::string_view text);
std::optional<std::string> prefix_upper_bound(std::string_view prefix);

}  // namespace orzu
