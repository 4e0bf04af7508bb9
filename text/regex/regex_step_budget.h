// RegexStepBudget: the steps a caller lets its searches take, and
// RegexOutcome: what a search gives (text/regex/regex_matcher.h says what a
// step is). A budget is the caller's, spent by every search it is passed to;
// used by one thread at a time.
#pragma once

#include <cstddef>
#include <cstdint>

namespace orzu {

// The most saved choices a search may hold (16 bytes each).
inline constexpr std::size_t kMaxRegexBacktrackFrames = std::size_t{1} << 22;
// A pattern with back-references matches no subject longer than this.
inline constexpr std::size_t kMaxBackReferenceSubjectBytes = 256;

enum class RegexOutcome : uint8_t { kMatch, kNoMatch, kAbandoned };

class RegexStepBudget {
 public:
  explicit RegexStepBudget(uint64_t steps) : left_(steps) {}
  uint64_t left() const { return left_; }
  // Takes `steps` from what is left, down to nothing.
  void spend(uint64_t steps) { left_ = steps < left_ ? left_ - steps : 0; }

 private:
  uint64_t left_;
};

}  // namespace orzu
