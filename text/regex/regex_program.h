// RegexProgram: a caller's regular expression compiled for RegexMatcher
// (text/regex/regex_matcher.h).
//
// The grammar is ECMAScript's (ECMA-262, RegExp patterns without flags) as
// follows, over bytes: a UTF-8 letter is several pattern characters and
// several subject bytes; case-sensitive; the classes those of the "C" locale.
//   - alternation `|`; groups `( )` and `(?: )`; lookahead `(?= )` `(?! )`;
//     back-references `\1`..`\N`;
//   - quantifiers `* + ? {n} {n,} {n,m}`, each made lazy by a following `?`;
//   - `.`, classes `[...]` and `[^...]` with ranges, `\d \w \s \D \W \S`;
//   - `^` and `$` at the ends of the subject only (there is no multiline
//     flag), `\b` and `\B`;
//   - the escapes `\0 \f \n \r \t \v`, `\b` (backspace) inside a class,
//     `\xHH`, and any other escaped character as itself.
// Where ECMA-262 differs, this reading (each decides what existing patterns
// match, and the recorded cases in tests/regex_cases.txt pin it):
//   1. several quantifiers on one atom are accepted and nest: `a**`,
//      `a{2}{3}` (six a's), `a*?+`; ECMA-262 rejects them;
//   2. a back-reference must name a group closed before it, else the pattern
//      is invalid; one to a group that has not matched (or was repeated no
//      time) fails, where ECMA-262 matches it as empty;
//   3. `.` is any byte but \n and \r; `\s` is space and \t..\r; `\w` and
//      `\d` ASCII; a class range compares its ends as signed bytes, so
//      `[a-é]` is invalid and `[\x80-\xff]` is every byte above 0x7F;
//   4. `\cX` is the character X itself, not a control character; `\uHHHH`
//      is its low byte;
//   5. `[:name:]` inside a class is a class of the "C" locale (`alnum`,
//      `alpha`, `blank`, `cntrl`, `digit`, `graph`, `lower`, `print`,
//      `punct`, `space`, `upper`, `xdigit`, `d`, `w`, `s`, in any case);
//      `[[.x.]]` and `[[=x=]]` are refused (kUnsupported);
//   6. a `]` or `}` outside a class is itself; a `{` that does not start a
//      count is invalid; `\q` and the like are the letter;
//   7. a loop's body may be entered twice at one position, so that an empty
//      round can still set a capture, never a third time (`(|a)*b\1` matches
//      "aab"); ECMA-262 ends a loop at its first empty round;
//   8. captures made inside a lookahead that held stay set for the rest of
//      the match, even on a later alternative; those made inside a lookahead
//      that is itself inside one that fails are dropped with it;
//   9. a lookahead is run as a search of its own from where it stands: in
//      the first attempt (the match starting at the beginning of the
//      subject), `^` holds at the lookahead's start and `\b` there ignores
//      the byte before it; in later attempts neither does;
//  10. lookbehind `(?<= )`, named groups and any other `(?` form are invalid.
//
// Refused patterns compile to a program that matches nothing; refusal()
// says why. A pattern is refused when the grammar rejects it (kInvalid), and
// also, before anything is built, when it is longer than kMaxRegexPatternBytes
// (kTooLong), when a repetition count or a back-reference number exceeds
// kMaxRegexNumber, however many digits it has (kNumberTooLarge), when it
// uses collating elements `[[.x.]]` or equivalence classes `[[=x=]]`, whose
// meaning depends on a locale (kUnsupported), or when its compiled form would
// exceed kMaxRegexProgramNodes, as counted repetitions multiply what they
// repeat (kTooLarge). Compiling never recurses: nesting depth is not limited
// by the thread's stack. It may throw std::bad_alloc.
//
// A program is immutable once compiled and may be shared between threads.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "text/regex/byte_set.h"

namespace orzu {

inline constexpr std::size_t kMaxRegexPatternBytes = 1000;
inline constexpr uint32_t kMaxRegexNumber = 1000;
inline constexpr std::size_t kMaxRegexProgramNodes = 10000;

enum class RegexRefusal : uint8_t {
  kNone,            // compiled
  kInvalid,         // not a pattern of the grammar
  kTooLong,         // more than kMaxRegexPatternBytes
  kNumberTooLarge,  // a count or back-reference number above kMaxRegexNumber
  kUnsupported,     // collating elements or equivalence classes
  kTooLarge,        // more than kMaxRegexProgramNodes once compiled
};

class RegexProgram {
 public:
  static constexpr uint32_t kNoNode = UINT32_MAX;

  // What a node does; the matcher's loop follows `next` (and `alt`) from
  // node to node.
  enum class Op : uint8_t {
    kByte,           // the byte `arg`
    kClass,          // a byte of classes()[arg]
    kAnyByte,        // any byte but \n and \r
    kAlternative,    // try `alt`, then `next`
    kRepeat,         // a loop: `alt` is one more round, `next` leaves; lazy tries `next` first
    kByteLoop,       // a kRepeat whose round is one byte of classes()[arg] (".*", "[a-z]+?")
    kGroupBegin,     // capture group `arg` starts here
    kGroupEnd,       // capture group `arg` ends here
    kLineBegin,      // `^`
    kLineEnd,        // `$`
    kWordBoundary,   // `\b`, or `\B` when negated
    kLookahead,      // lookaheads()[arg] must hold (or fail, when negated)
    kBackReference,  // the text of group `arg` again
    kAccept,         // the end of the pattern, or of a lookahead's body
    kEmpty,          // passes on to `next` (only while compiling)
  };

  struct Node {
    Op op;
    bool flag;  // kRepeat, kByteLoop: lazy; kWordBoundary, kLookahead: negated
    uint32_t next;
    uint32_t alt;
    uint32_t arg;
  };

  struct Lookahead {
    uint32_t body;        // the first node the body runs
    uint32_t first_node;  // the body's nodes are [first_node, last_node]
    uint32_t last_node;
    bool negative;
    // The body holds `^`, `\b` or `\B`, whose answer inside a lookahead
    // depends on where the lookahead started (libstdc++ runs the body as a
    // search of its own from that point).
    bool depends_on_start;
    // The body holds a lookahead of its own.
    bool has_inner_lookahead;
  };

  // A refused program: matches nothing.
  RegexProgram() = default;

  static RegexProgram compile(std::string_view pattern);

  RegexRefusal refusal() const { return refusal_; }
  bool accepted() const { return refusal_ == RegexRefusal::kNone; }

  const std::vector<Node>& nodes() const { return nodes_; }
  const std::vector<ByteSet>& classes() const { return classes_; }
  const std::vector<Lookahead>& lookaheads() const { return lookaheads_; }
  uint32_t start() const { return start_; }
  // Capture groups, numbered from 1 (index 0 is unused).
  uint32_t group_count() const { return group_count_; }
  bool has_back_references() const { return has_back_references_; }
  bool has_start_dependent_lookahead() const { return has_start_dependent_lookahead_; }
  // Every path passes `^` before it reads a byte: only a match that starts
  // at the beginning of the subject is possible.
  bool anchored_at_start() const { return anchored_at_start_; }
  // When true, a match can only start at a byte of first_bytes() (and never
  // at the end of the subject).
  bool has_first_bytes() const { return has_first_bytes_; }
  const ByteSet& first_bytes() const { return first_bytes_; }

 private:
  friend class RegexCompiler;

  RegexRefusal refusal_ = RegexRefusal::kInvalid;
  std::vector<Node> nodes_;
  std::vector<ByteSet> classes_;
  std::vector<Lookahead> lookaheads_;
  uint32_t start_ = kNoNode;
  uint32_t group_count_ = 0;
  bool has_back_references_ = false;
  bool has_start_dependent_lookahead_ = false;
  bool anchored_at_start_ = false;
  bool has_first_bytes_ = false;
  ByteSet first_bytes_;
};

}  // namespace orzu
