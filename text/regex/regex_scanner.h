// RegexScanner: cuts a pattern into the tokens of the grammar
// (text/regex/regex_program.h), with three states: ordinary text, inside a
// class `[...]`, inside a count `{...}`. At the end of the pattern every
// state gives kEnd; the compiler decides whether that end comes too early.
// A pattern that cannot be read throws RegexRefused, which the compiler
// catches. The pattern is borrowed and must outlive the scanner.
#pragma once

#include <cstdint>
#include <string_view>

#include "text/regex/regex_program.h"

namespace orzu {

// Thrown while a pattern is read or compiled, and caught by the compiler.
struct RegexRefused {
  RegexRefusal reason;
};

[[noreturn]] inline void refuse_pattern(RegexRefusal reason) { throw RegexRefused{reason}; }
[[noreturn]] inline void refuse_invalid_pattern() { refuse_pattern(RegexRefusal::kInvalid); }

enum class RegexToken : uint8_t {
  kEnd,
  kChar,                 // byte()
  kAnyByte,              // .
  kBackReference,        // number()
  kGroupBegin,           // (
  kNonCapturingBegin,    // (?:
  kLookaheadBegin,       // (?= or (?! (negated())
  kGroupEnd,             // )
  kBracketBegin,         // [
  kNegatedBracketBegin,  // [^
  kBracketEnd,           // ] inside a class
  kBracketDash,          // - inside a class
  kClassEscape,          // \d \D \s \S \w \W (byte() is the letter)
  kClassName,            // [:name:] (name())
  kCollatingElement,     // [.x.]
  kEquivalenceClass,     // [=x=]
  kStar,
  kPlus,
  kQuestion,
  kAlternation,
  kLineBegin,
  kLineEnd,
  kWordBoundary,   // \b, or \B (negated())
  kIntervalBegin,  // {
  kIntervalEnd,    // } after a count
  kComma,          // , between counts
  kCount,          // number()
};

class RegexScanner {
 public:
  explicit RegexScanner(std::string_view pattern) : pattern_(pattern) {}

  // Reads the next token; throws RegexRefused for a pattern that cannot
  // be read.
  void advance();

  RegexToken token() const { return token_; }
  unsigned char byte() const { return byte_; }
  uint32_t number() const { return number_; }
  bool negated() const { return negated_; }
  std::string_view name() const { return name_; }

 private:
  enum class State { kNormal, kBracket, kBrace };

  unsigned char next_byte() { return static_cast<unsigned char>(pattern_[at_++]); }
  bool at_end() const { return at_ == pattern_.size(); }

  void set(RegexToken token, unsigned char byte = 0) {
    token_ = token;
    byte_ = byte;
  }

  void scan_normal();
  void scan_bracket();
  void scan_bracket_name(char delimiter);
  void scan_brace();
  uint32_t read_number(unsigned char first);
  void scan_escape();

  std::string_view pattern_;
  std::size_t at_ = 0;
  State state_ = State::kNormal;
  RegexToken token_ = RegexToken::kEnd;
  unsigned char byte_ = 0;
  uint32_t number_ = 0;
  bool negated_ = false;
  std::string_view name_;
};

}  // namespace orzu
