// walk_regex: the search behind RegexMatcher (text/regex/regex_matcher.h),
// with the shortcuts it may take made explicit.
//
// The walk is libstdc++'s depth-first one, with the same choices in the same
// order, kept on an explicit stack (never the thread's). A search with every
// shortcut, as the matcher runs it, remembers the (node, position) pairs
// already entered when the pattern has no back-references (and the pairs
// fit in kMaxRememberedRegexPairs bits), so that none is entered twice, and
// skips the starts where no match can begin. A search with neither follows
// libstdc++ step by step: the tests compare both with each other and with
// the recorded answers, and its steps with std::regex's work.
//
// RegexScratch is the space a walk uses, kept between searches by its owner
// to avoid allocating again; one walk at a time may use it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "text/regex/regex_program.h"
#include "text/regex/regex_step_budget.h"

namespace orzu {

// Beyond this many (position, node) pairs the tried set would take more than
// 2 MB; such searches walk every path instead (the budget still bounds them).
inline constexpr std::size_t kMaxRememberedRegexPairs = std::size_t{1} << 24;

struct RegexShortcuts {
  bool remember_tried = true;
  bool skip_impossible_starts = true;
};

struct RegexScratch {
  // A saved choice or an undo record; see regex_walk.cpp.
  struct Frame {
    uint32_t kind_and_node;
    uint32_t position;
    uint32_t a;
    uint32_t b;
  };
  struct Capture {
    uint32_t first = 0;
    uint32_t second = 0;
    bool matched = false;
  };
  struct LoopCount {
    uint32_t position = 0;
    uint32_t count = 0;
  };

  std::vector<Frame> frames;
  std::vector<Capture> captures;
  std::vector<Capture> capture_snapshots;  // captures as each lookahead with inner ones began
  std::vector<LoopCount> loop_counts;      // zero between searches
  std::vector<uint64_t> tried;             // (position, node) pairs already entered
  std::vector<uint8_t> lookahead_known;    // (position, lookahead): 0 unknown, 1 fails, 2 holds
};

// The outcome RegexMatcher::search gives, as its header describes it, the
// work spent from `budget`.
RegexOutcome walk_regex(const RegexProgram& program, std::string_view subject,
                        RegexStepBudget& budget, RegexShortcuts shortcuts, RegexScratch& scratch);

}  // namespace orzu
