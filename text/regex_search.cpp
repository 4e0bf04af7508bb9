#include "text/regex_search.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <regex>
#include <vector>

namespace orzu {
namespace {

// A generous estimate of the number of matcher states that a pattern
// compiles to: one per atom, a few per group, alternative and quantifier,
// and a counted repetition "{n,m}" multiplies what it repeats. Saturates a
// little above the limit, so no arithmetic can overflow.
class PatternSizeEstimate {
 public:
  explicit PatternSizeEstimate(std::string_view pattern) : pattern_(pattern) {}

  std::size_t states() {
    groups_.push_back({});
    while (i_ < pattern_.size()) step();
    std::size_t total = 0;
    for (const Group& group : groups_) total = add(total, group.total);
    return total;
  }

 private:
  struct Group {
    std::size_t total = 0;
    std::size_t last_atom = 0;  // what a following quantifier repeats
  };
  static constexpr std::size_t kCap = kMaxPatternStates + 1;

  static std::size_t add(std::size_t a, std::size_t b) { return std::min(a + b, kCap); }
  static std::size_t multiply(std::size_t a, std::size_t b) {
    return (a != 0 && b > kCap / a) ? kCap : std::min(a * b, kCap);
  }

  void atom(std::size_t cost) {
    groups_.back().total = add(groups_.back().total, cost);
    groups_.back().last_atom = cost;
  }

  void step() {
    const char c = pattern_[i_++];
    switch (c) {
      case '\\':
        if (i_ < pattern_.size()) ++i_;
        atom(1);
        break;
      case '[':
        skip_class();
        atom(1);
        break;
      case '(':
        if (i_ + 1 < pattern_.size() && pattern_[i_] == '?') i_ += 2;
        groups_.push_back({});
        break;
      case ')':
        if (groups_.size() > 1) {
          const std::size_t cost = add(groups_.back().total, 2);
          groups_.pop_back();
          atom(cost);
        }
        break;
      case '|':
        groups_.back().total = add(groups_.back().total, 2);
        groups_.back().last_atom = 0;
        break;
      case '*':
      case '+':
      case '?':
        groups_.back().total = add(groups_.back().total, 2);
        if (i_ < pattern_.size() && pattern_[i_] == '?') ++i_;
        break;
      case '{':
        counted_repetition();
        break;
      default:
        atom(1);
        break;
    }
  }

  void skip_class() {
    while (i_ < pattern_.size() && pattern_[i_] != ']') {
      if (pattern_[i_] == '\\') ++i_;
      ++i_;
    }
    ++i_;
  }

  // "{n}", "{n,}" or "{n,m}" after an atom; anything else counts as a
  // literal brace (the compiler then decides whether it is valid).
  void counted_repetition() {
    const std::size_t start = i_;
    const std::size_t low = read_number();
    std::size_t high = low;
    if (i_ < pattern_.size() && pattern_[i_] == ',') {
      ++i_;
      high = (i_ < pattern_.size() && pattern_[i_] == '}') ? add(low, 1) : read_number();
    }
    if (i_ >= pattern_.size() || pattern_[i_] != '}' || i_ == start) {
      i_ = start;
      atom(1);
      return;
    }
    ++i_;
    if (i_ < pattern_.size() && pattern_[i_] == '?') ++i_;
    const std::size_t copies = std::max(low, high);
    Group& group = groups_.back();
    const std::size_t repeated = multiply(group.last_atom, copies);
    // The atom was counted once already; a saturated total stays saturated.
    const std::size_t before = group.total < kCap ? group.total - group.last_atom : kCap;
    group.total = add(before, add(repeated, 2));
    group.last_atom = 0;
  }

  std::size_t read_number() {
    std::size_t value = 0;
    while (i_ < pattern_.size() && pattern_[i_] >= '0' && pattern_[i_] <= '9') {
      value = add(multiply(value, 10), static_cast<std::size_t>(pattern_[i_] - '0'));
      ++i_;
    }
    return value;
  }

  std::string_view pattern_;
  std::size_t i_ = 0;
  std::vector<Group> groups_;
};

bool search_with(std::string_view subject, std::string_view pattern, std::regex::flag_type flags) {
  const std::regex expression(pattern.begin(), pattern.end(), flags);
  return std::regex_search(subject.begin(), subject.end(), expression);
}

}  // namespace

bool ecmascript_search(std::string_view subject, std::string_view pattern) {
  if (pattern.size() > kMaxPatternBytes) return false;
  if (PatternSizeEstimate(pattern).states() > kMaxPatternStates) return false;
  try {
#if defined(__GLIBCXX__)
    try {
      return search_with(subject, pattern,
                         std::regex::ECMAScript | std::regex_constants::__polynomial);
    } catch (const std::regex_error& error) {
      // The breadth-first matcher refuses back-references with this code;
      // every other error means the pattern does not compile.
      if (error.code() != std::regex_constants::error_complexity) return false;
    }
#endif
    if (subject.size() > kMaxBacktrackingSubjectBytes) return false;
    return search_with(subject, pattern, std::regex::ECMAScript);
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace orzu
