/*
 * Runs the walk with the default shortcuts, lending it the matcher's own scratch space.
 */
#include "text/regex/regex_matcher.h"

namespace orzu {

RegexOutcome RegexMatcher::search(const RegexProgram& program, std::string_view subject,
                                  RegexStepBudget& budget) {
  return walk_regex(program, subject, budget, RegexShortcuts{}, scratch_);
}

}  // namespace orzu
