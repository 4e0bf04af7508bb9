// RegexMatcher: whether a RegexProgram (text/regex/regex_program.h) matches
// somewhere in a subject, within a budget of steps.
//
// search() answers whether the program's pattern, read as its header says,
// matches somewhere in the subject's bytes: kMatch or kNoMatch. A refused
// program gives kNoMatch. It gives kAbandoned instead when the answer would
// cost more steps than the budget (text/regex/regex_step_budget.h) has
// left, or more than kMaxRegexBacktrackFrames saved choices (16 bytes
// each); a pattern with
// back-references never matches a subject longer than
// kMaxBackReferenceSubjectBytes (kNoMatch), as before this matcher existed.
//
// How it bounds the work. The walk is libstdc++'s depth-first one, with the
// same choices in the same order, kept on an explicit stack (never the
// thread's): no pattern or subject, however long or nested, deepens the
// call stack. Without back-references the answer depends only on where each
// node is reached, so every (node, position) pair is entered at most once
// and a search costs a few steps per pair, nodes x (subject bytes + 1) at
// most; patterns such as "(a*)*b" or "^(.*)*(.*)*x" are answered in linear
// time. A lookahead's body is run anew from each position it is asked at
// (its answer is then kept), which can multiply that by the subject's
// length. With back-references the walk must follow every path, which can
// grow exponentially with the subject; the budget ends it. Starts where no
// match can begin (by the pattern's first bytes, or after `^`) are skipped.
//
// A step is one visit of a node (a back-reference also counts the bytes it
// compares, a byte loop such as ".*" one step per eight bytes it takes). The
// budget is the caller's: one per call, or one shared by all the rows of a
// statement, so that a pattern cannot be expensive row after row; once
// spent, every search with it is abandoned at once. Each matcher keeps
// scratch space between calls to avoid allocating again; it is used by one
// thread at a time. It may throw std::bad_alloc.
#pragma once

#include <string_view>

#include "text/regex/regex_program.h"
#include "text/regex/regex_step_budget.h"
#include "text/regex/regex_walk.h"

namespace orzu {

class RegexMatcher {
 public:
  RegexOutcome search(const RegexProgram& program, std::string_view subject,
                      RegexStepBudget& budget);

 private:
  RegexScratch scratch_;
};

}  // namespace orzu
