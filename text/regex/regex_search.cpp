/*
 * Compiles the pattern afresh on each call and searches with a new, full budget; only kMatch gives
 * true, so kAbandoned reads as no match.
 */
#include "text/regex/regex_search.h"

#include <exception>

#include "text/regex/regex_matcher.h"
#include "text/regex/regex_program.h"

namespace orzu {

bool ecmascript_search(std::string_view subject, std::string_view pattern) {
  try {
    const RegexProgram program = RegexProgram::compile(pattern);
    RegexMatcher matcher;
    RegexStepBudget budget(kRegexStepBudget);
    return matcher.search(program, subject, budget) == RegexOutcome::kMatch;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace orzu
