// RegexMatcher: whether a RegexProgram (text/regex_program.h) matches
// somewhere in a subject, within a budget of steps.
//
// search() gives the answer of std::regex_search for the program's pattern
// (libstdc++, ECMAScript, default flags) over the subject's bytes: kMatch or
// kNoMatch. A refused program gives kNoMatch. It gives kAbandoned instead
// when the answer would cost more steps than the budget has left, or more
// than kMaxRegexBacktrackFrames saved choices (16 bytes each); a pattern with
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

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "text/regex_program.h"

namespace orzu {

inline constexpr std::size_t kMaxRegexBacktrackFrames = std::size_t{1} << 22;
inline constexpr std::size_t kMaxBackReferenceSubjectBytes = 256;

enum class RegexOutcome : uint8_t { kMatch, kNoMatch, kAbandoned };

class RegexStepBudget {
 public:
  explicit RegexStepBudget(uint64_t steps) : left_(steps) {}
  uint64_t left() const { return left_; }

 private:
  friend class RegexMatcher;
  uint64_t left_;
};

class RegexMatcher {
 public:
  // kBacktrackOnly walks every path from every start as libstdc++ does,
  // without remembering the (node, position) pairs already tried and without
  // skipping the starts where no match can begin: the differential tests
  // compare both walks with std::regex, and its steps with libstdc++'s work.
  enum class Strategy : uint8_t { kAuto, kBacktrackOnly };

  RegexOutcome search(const RegexProgram& program, std::string_view subject,
                      RegexStepBudget& budget, Strategy strategy = Strategy::kAuto);

 private:
  // A saved choice or an undo record; see the .cpp.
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

  template <bool kRemember>
  RegexOutcome run();
  bool at_word_boundary(uint32_t position, uint32_t run_begin) const;
  // Both give the steps their work is worth.
  uint64_t forget_tried(uint32_t first_node, uint32_t last_node, uint32_t from, uint32_t to);
  uint64_t forget_everything();
  void charge(uint64_t steps);

  // Set for one search.
  const RegexProgram* program_ = nullptr;
  const unsigned char* subject_ = nullptr;
  uint32_t size_ = 0;
  uint32_t node_count_ = 0;
  uint64_t steps_left_ = 0;
  bool previous_available_ = false;  // the attempt starts after the subject's first byte
  bool filter_starts_ = true;        // skip the starts where no match can begin

  // Scratch space, kept between searches.
  std::vector<Frame> frames_;
  std::vector<Capture> captures_;
  std::vector<Capture> capture_snapshots_;  // captures_ as each lookahead with inner ones began
  std::vector<LoopCount> loop_counts_;      // zero between searches
  std::vector<uint64_t> tried_;             // (position, node) pairs already entered
  std::vector<uint8_t> lookahead_known_;    // (position, lookahead): 0 unknown, 1 fails, 2 holds
};

}  // namespace orzu
