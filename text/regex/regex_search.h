// ecmascript_search: whether a caller's regular expression matches somewhere
// in a subject.
//
// The ECMAScript grammar with the readings text/regex/regex_program.h lists,
// over the UTF-8 bytes, case-sensitive, `^` and `$` anchoring at the ends of
// the subject; a search, not a whole-text match (regex_program.h also has
// the patterns that are refused, text/regex/regex_matcher.h how the work is
// bounded). Never throws: a pattern that is refused or does not compile, a
// search that needs more than kRegexStepBudget steps, and running out of
// memory all answer false. Pure; safe on any thread.
#pragma once

#include <cstdint>
#include <string_view>

namespace orzu {

// The steps one search may take, and all the rows of one statement together
// in the SQL function `regex` (text/sql_functions.h): under a second of
// matching on a current machine (5 to 6 ns a step). An ordinary pattern over
// the 2.16 million forms of a full-size dictionary takes a small part of it
// ("ă$" 3 million steps, "(ab|cd)e" 14 million); among the heavier,
// "(.)\1" takes 131 million.
inline constexpr uint64_t kRegexStepBudget = 150'000'000;

bool ecmascript_search(std::string_view subject, std::string_view pattern);

}  // namespace orzu
