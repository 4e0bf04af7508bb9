// BacktrackingMatcher: the walk without its shortcuts, for the tests.
//
// It follows libstdc++'s depth-first walk step by step: it remembers no
// (node, position) pair and tries every start, so its answers must equal
// RegexMatcher's wherever both finish, and its steps are about std::regex's
// work on the same case. Like RegexMatcher, one thread at a time.
#pragma once

#include <string_view>

#include "text/regex/regex_program.h"
#include "text/regex/regex_step_budget.h"
#include "text/regex/regex_walk.h"

namespace orzu::test {

class BacktrackingMatcher {
 public:
  RegexOutcome search(const RegexProgram& program, std::string_view subject,
                      RegexStepBudget& budget) {
    return walk_regex(program, subject, budget,
                      RegexShortcuts{.remember_tried = false, .skip_impossible_starts = false},
                      scratch_);
  }

 private:
  RegexScratch scratch_;
};

}  // namespace orzu::test
