/*
 * Cuts the pattern into one token per advance(): the state picks a scanning function, which
 * consumes bytes from at_ and stores the token, with its byte, number, name or negation in members
 * of their own. Opening a class or a count switches the state and its closing byte switches it
 * back, so one byte can give different tokens in different places. Ordinary text and classes share
 * the escape reader. A refusal is thrown before the new token is stored, though at_ has already
 * moved.
 */
#include "text/regex/regex_scanner.h"

#include <algorithm>

#include "text/regex/regex_classes.h"

namespace orzu {

void RegexScanner::advance() {
  // The scanning functions take their first byte unchecked, so the end must be caught here;
  // further calls keep giving kEnd.
  if (at_ == pattern_.size()) {
    token_ = RegexToken::kEnd;
    return;
  }
  switch (state_) {
    case State::kNormal:
      scan_normal();
      break;
    case State::kBracket:
      scan_bracket();
      break;
    case State::kBrace:
      scan_brace();
      break;
  }
}

void RegexScanner::scan_normal() {
  const unsigned char c = next_byte();
  switch (c) {
    case '\\':
      if (at_end()) refuse_invalid_pattern();
      scan_escape();
      return;
    case '(':
      // A '?' straight after '(' belongs to the opener and never comes out as kQuestion; ':', '='
      // or '!' must follow it.
      if (!at_end() && pattern_[at_] == '?') {
        ++at_;
        if (at_end()) refuse_invalid_pattern();
        const unsigned char kind = next_byte();
        if (kind == ':') {
          set(RegexToken::kNonCapturingBegin);
        } else if (kind == '=' || kind == '!') {
          set(RegexToken::kLookaheadBegin);
          // Tokens without a negation leave negated_ alone, so it has a meaning only right after
          // kLookaheadBegin or kWordBoundary.
          negated_ = kind == '!';
        } else {
          refuse_invalid_pattern();
        }
      } else {
        set(RegexToken::kGroupBegin);
      }
      return;
    case ')':
      return set(RegexToken::kGroupEnd);
    case '[':
      state_ = State::kBracket;
      // Only here does '^' negate: in "[a^]" it reaches the default case of scan_bracket and is a
      // plain character.
      if (!at_end() && pattern_[at_] == '^') {
        ++at_;
        return set(RegexToken::kNegatedBracketBegin);
      }
      return set(RegexToken::kBracketBegin);
    case '{':
      state_ = State::kBrace;
      return set(RegexToken::kIntervalBegin);
    case '^':
      return set(RegexToken::kLineBegin);
    case '$':
      return set(RegexToken::kLineEnd);
    case '.':
      return set(RegexToken::kAnyByte);
    case '*':
      return set(RegexToken::kStar);
    case '+':
      return set(RegexToken::kPlus);
    case '?':
      return set(RegexToken::kQuestion);
    case '|':
      return set(RegexToken::kAlternation);
    default:  // ']' and '}' included
      return set(RegexToken::kChar, c);
  }
}

void RegexScanner::scan_bracket() {
  const unsigned char c = next_byte();
  switch (c) {
    case '-':
      return set(RegexToken::kBracketDash);
    case '[':
      if (at_end()) refuse_invalid_pattern();
      switch (pattern_[at_]) {
        case '.':
          ++at_;
          scan_bracket_name('.');
          return set(RegexToken::kCollatingElement);
        case ':':
          ++at_;
          scan_bracket_name(':');
          return set(RegexToken::kClassName);
        case '=':
          ++at_;
          scan_bracket_name('=');
          return set(RegexToken::kEquivalenceClass);
        default:
          // A lone '[' is a character and the byte after it stays unread: "[[a]" gives
          // kBracketBegin, '[', 'a', kBracketEnd.
          return set(RegexToken::kChar, c);
      }
    case ']':
      state_ = State::kNormal;
      return set(RegexToken::kBracketEnd);
    case '\\':
      if (at_end()) refuse_invalid_pattern();
      scan_escape();
      return;
    default:
      return set(RegexToken::kChar, c);
  }
}

// The name of "[:name:]" (and of "[.x.]", "[=x=]") up to its delimiter,
// which must be followed by ']'.
void RegexScanner::scan_bracket_name(char delimiter) {
  // The first delimiter ends the name, so "[:a:b:]" is refused at 'b'; an empty name gets through.
  // name_ is a view into the pattern, not a copy.
  const std::size_t begin = at_;
  while (!at_end() && pattern_[at_] != delimiter) ++at_;
  if (at_end()) refuse_invalid_pattern();
  name_ = pattern_.substr(begin, at_ - begin);
  ++at_;
  if (at_end() || next_byte() != ']') refuse_invalid_pattern();
}

void RegexScanner::scan_brace() {
  const unsigned char c = next_byte();
  if (is_decimal_digit(c)) {
    number_ = read_number(c);
    return set(RegexToken::kCount);
  }
  if (c == ',') return set(RegexToken::kComma);
  if (c == '}') {
    state_ = State::kNormal;
    return set(RegexToken::kIntervalEnd);
  }
  refuse_invalid_pattern();
}

// A decimal number starting with `first` and every digit after it. However
// many digits it has, only whether it exceeds kMaxRegexNumber matters.
uint32_t RegexScanner::read_number(unsigned char first) {
  uint32_t value = first - '0';
  while (!at_end() && is_decimal_digit(static_cast<unsigned char>(pattern_[at_]))) {
    // The cap keeps the product from overflowing and holds once reached: "5000" goes 5, 50, 500,
    // then 5000 cut to 1001, and a further digit gives at least 10010, cut to 1001 again.
    value = std::min<uint32_t>(value * 10 + (next_byte() - '0'), kMaxRegexNumber + 1);
  }
  if (value > kMaxRegexNumber) refuse_pattern(RegexRefusal::kNumberTooLarge);
  return value;
}

// After a backslash, in ordinary text or in a class.
void RegexScanner::scan_escape() {
  const unsigned char c = next_byte();
  switch (c) {
    case '0':
      return set(RegexToken::kChar, '\0');
    case 'f':
      return set(RegexToken::kChar, '\f');
    case 'n':
      return set(RegexToken::kChar, '\n');
    case 'r':
      return set(RegexToken::kChar, '\r');
    case 't':
      return set(RegexToken::kChar, '\t');
    case 'v':
      return set(RegexToken::kChar, '\v');
    case 'b':
      if (state_ == State::kBracket) return set(RegexToken::kChar, '\b');
      negated_ = false;
      return set(RegexToken::kWordBoundary);
    case 'B':
      negated_ = true;
      return set(RegexToken::kWordBoundary);
    case 'd':
    case 'D':
    case 's':
    case 'S':
    case 'w':
    case 'W':
      return set(RegexToken::kClassEscape, c);
    case 'c':
      // libstdc++ reads "\cX" as the character X itself.
      if (at_end()) refuse_invalid_pattern();
      return set(RegexToken::kChar, next_byte());
    case 'x':
    case 'u': {
      const int digits = c == 'x' ? 2 : 4;
      unsigned value = 0;
      for (int i = 0; i < digits; ++i) {
        if (at_end() || hex_digit_value(static_cast<unsigned char>(pattern_[at_])) < 0)
          refuse_invalid_pattern();
        value = value * 16 + static_cast<unsigned>(hex_digit_value(next_byte()));
      }
      // A char pattern keeps the low byte of "\uHHHH".
      return set(RegexToken::kChar, static_cast<unsigned char>(value & 0xFF));
    }
    default:
      // '0' was taken above, so "\01" is a zero byte and then '1', while "\12" is group 12, never
      // group 1 followed by '2'.
      if (is_decimal_digit(c)) {
        number_ = read_number(c);
        return set(RegexToken::kBackReference);
      }
      return set(RegexToken::kChar, c);
  }
}

}  // namespace orzu
