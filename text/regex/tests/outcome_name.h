// outcome_name: a RegexOutcome as the tests and the fuzz target print it.
#pragma once

#include "text/regex/regex_step_budget.h"

namespace orzu::test {

inline const char* outcome_name(RegexOutcome outcome) {
  switch (outcome) {
    case RegexOutcome::kMatch:
      return "match";
    case RegexOutcome::kNoMatch:
      return "no match";
    case RegexOutcome::kAbandoned:
      return "abandoned";
  }
  return "?";
}

}  // namespace orzu::test
