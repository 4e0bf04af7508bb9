// RegexProgram: a caller's regular expression compiled for RegexMatcher
// (text/regex_matcher.h).
//
// The grammar and its meaning are those of std::regex from libstdc++ with the
// ECMAScript grammar, over bytes (a UTF-8 letter is several pattern
// characters), case-sensitive, in the classic "C" locale, for every pattern
// that std::regex accepts and that is not refused below:
//   - alternation `|`, groups `( )` and `(?: )`, lookahead `(?= )` `(?! )`,
//     back-references `\1`..`\N` to groups closed before them;
//   - quantifiers `* + ? {n} {n,} {n,m}`, each made lazy by a following `?`,
//     several of them on one atom (`a**`, `a{2}?*`), as libstdc++ allows;
//   - `.` (any byte but \n and \r), classes `[...]` and `[^...]` with ranges,
//     `[:name:]` classes of the "C" locale, and `\d \w \s \D \W \S`;
//   - `^` and `$` at the ends of the subject only, `\b` and `\B`;
//   - the escapes `\0 \f \n \r \t \v`, `\b` (backspace) inside a class,
//     `\xHH`, `\uHHHH` (its low byte), `\cX` (the letter X itself, as
//     libstdc++ reads it), and any other escaped character as itself.
// Some libstdc++ readings are kept on purpose, because they decide what
// existing patterns match: a back-reference to a group that has not matched
// fails; a range in a class compares bytes as signed chars (so `[a-é]` does
// not compile and `[\x80-\xff]` is every byte above 0x7F); captures made
// inside a lookahead that succeeds stay visible to the rest of the match.
//
// Refused patterns compile to a program that matches nothing; refusal()
// says why. A pattern is refused when std::regex rejects it (kInvalid), and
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

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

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

// One set of byte values, as a 256-bit mask.
class ByteSet {
 public:
  bool contains(unsigned char byte) const { return (words_[byte >> 6] >> (byte & 63)) & 1; }
  void insert(unsigned char byte) { words_[byte >> 6] |= uint64_t{1} << (byte & 63); }
  void erase(unsigned char byte) { words_[byte >> 6] &= ~(uint64_t{1} << (byte & 63)); }
  void insert_all(const ByteSet& other) {
    for (int i = 0; i < 4; ++i) words_[i] |= other.words_[i];
  }
  ByteSet complement() const {
    ByteSet result;
    for (int i = 0; i < 4; ++i) result.words_[i] = ~words_[i];
    return result;
  }

 private:
  std::array<uint64_t, 4> words_{};
};

class RegexProgram {
 public:
  static constexpr uint32_t kNoNode = UINT32_MAX;

  // What a node does; the matcher's loop follows `next` (and `alt`) from
  // node to node, the way libstdc++'s executor walks its automaton.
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
