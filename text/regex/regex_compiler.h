// compile_regex: a pattern's RegexProgram (text/regex/regex_program.h),
// built the way libstdc++'s compiler builds its automaton, fragment by
// fragment, so that the matcher's walk meets the same choices in the same
// order; but with an explicit stack of open groups instead of recursion, so
// that no nesting deepens the thread's stack. Then the program is finished:
// empty nodes removed, lookaheads numbered, single-byte loops marked, and
// where a match can start worked out.
#pragma once

#include <string_view>

#include "text/regex/regex_program.h"

namespace orzu {

// The program of a pattern of at most kMaxRegexPatternBytes, or a refused
// one saying why. May throw std::bad_alloc.
RegexProgram compile_regex(std::string_view pattern);

}  // namespace orzu
