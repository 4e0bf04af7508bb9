#include "text/regex_matcher.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <locale>
#include <optional>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "text/regex_program.h"

namespace orzu {
namespace {

// std::regex as the component's regular expressions were read before this
// matcher: ECMAScript, default flags, the "C" locale. Nothing when it
// refuses the pattern.
std::optional<std::regex> reference_regex(const std::string& pattern) {
  try {
    std::regex expression;
    expression.imbue(std::locale::classic());
    expression.assign(pattern, std::regex::ECMAScript);
    return expression;
  } catch (const std::regex_error&) {
    return std::nullopt;
  }
}

RegexOutcome search(const std::string& pattern, const std::string& subject,
                    uint64_t steps = 10'000'000,
                    RegexMatcher::Strategy strategy = RegexMatcher::Strategy::kAuto) {
  const RegexProgram program = RegexProgram::compile(pattern);
  RegexMatcher matcher;
  RegexStepBudget budget(steps);
  return matcher.search(program, subject, budget, strategy);
}

std::string printable(const std::string& text) {
  std::string shown;
  for (unsigned char byte : text) {
    if (byte == '\n') {
      shown += "\\n";
    } else if (byte < 32) {
      shown += "\\x" + std::to_string(byte);
    } else {
      shown += static_cast<char>(byte);
    }
  }
  return shown;
}

TEST(RegexProgram, RefusesWhatItCannotBound) {
  const struct {
    std::string pattern;
    RegexRefusal expected;
  } cases[] = {
      {"a{1000}", RegexRefusal::kNone},
      {"a{1001}", RegexRefusal::kNumberTooLarge},
      {"a{2,1001}", RegexRefusal::kNumberTooLarge},
      {"a{4294967297}", RegexRefusal::kNumberTooLarge},  // std::regex reads it as a{1}
      {"(a)\\1001", RegexRefusal::kNumberTooLarge},
      {std::string(1000, 'a'), RegexRefusal::kNone},
      {std::string(1001, 'a'), RegexRefusal::kTooLong},
      {"(a?){100}b", RegexRefusal::kNone},
      {"((a?){200}){200}b", RegexRefusal::kTooLarge},
      {"((((a{1000}){1000}){1000}){1000})", RegexRefusal::kTooLarge},
      {"[[.a.]]", RegexRefusal::kUnsupported},
      {"[[=a=]]", RegexRefusal::kUnsupported},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pattern.substr(0, 40));
    EXPECT_EQ(RegexProgram::compile(c.pattern).refusal(), c.expected);
  }
}

// Issue 11, fault 2: std::regex's compiler overflows a signed integer on a
// count or back-reference number of 19 digits or more (undefined behaviour,
// reported by the sanitizer build). Such numbers are refused while the
// pattern is read, whatever follows them.
TEST(RegexProgram, HugeCountsAndBackReferenceNumbersAreRefusedBeforeCompiling) {
  for (const std::string pattern : {"a{99999999999999999999", "a{99999999999999999999}",
                                    "a{1,99999999999999999999}", "(a?){99999999999999999999}b",
                                    "(a)\\99999999999999999999", "[a]{123456789012345678901234}"}) {
    SCOPED_TRACE(pattern);
    EXPECT_EQ(RegexProgram::compile(pattern).refusal(), RegexRefusal::kNumberTooLarge);
    EXPECT_EQ(search(pattern, "aaaa"), RegexOutcome::kNoMatch);
  }
}

// What std::regex rejects is refused too, and what it accepts with a
// reading of its own (several quantifiers, empty classes, "\cX" as X) is
// accepted.
TEST(RegexProgram, AcceptsExactlyWhatStdRegexAccepts) {
  const std::vector<std::string> invalid = {
      "(",
      "a)",
      "(?",
      "(?x)",
      "(?<=a)",
      "*a",
      "a|*",
      "^*",
      "(?=a)*",
      "\\b+",
      "a{",
      "a{,2}",
      "a{2,1}",
      "{1}",
      "a{1,2,3}",
      "a{x}",
      "[",
      "[a",
      "[b-a]",
      "[\\w-a]",
      "[a-\\d]",
      "[\\B]",
      "[\\1]",
      "[[:foo:]]",
      "[[:alpha:]",
      "\\",
      "\\1",
      "(a\\1)",
      "(a)\\2",
      "\\x4",
      "\\u004g",
      "\\c",
      "[a-\xC3\xA9]",  // a range that std::regex compares as signed chars
  };
  for (const std::string& pattern : invalid) {
    SCOPED_TRACE(pattern);
    EXPECT_FALSE(reference_regex(pattern).has_value());
    EXPECT_EQ(RegexProgram::compile(pattern).refusal(), RegexRefusal::kInvalid);
  }
  const std::vector<std::string> valid = {
      "a**",     "a{2}{3}",     "a???", "a*?+",    "[]",          "[^]", "\\cA",
      "\\u0141", "[-a]",        "[a-]", "[a-b-c]", "[\\w-]",      "}",   "]",
      "()",      "(?:)",        "(?=)", "a||b",    "[[:ALPHA:]]", "\\q", "[\\x80-\\xff]",
      "(a)\\1",  "(a)(?:\\1)*",
  };
  for (const std::string& pattern : valid) {
    SCOPED_TRACE(pattern);
    EXPECT_TRUE(reference_regex(pattern).has_value());
    EXPECT_TRUE(RegexProgram::compile(pattern).accepted());
  }
}

// Readings where libstdc++ departs from the ECMAScript standard, kept because
// the component's answers have always followed them; std::regex is checked
// to give them too.
TEST(RegexMatcher, KeepsTheReadingsOfLibstdcxx) {
  const struct {
    const char* why;
    std::string pattern;
    std::string subject;
    bool expected;
  } cases[] = {
      {"a back-reference to a group that did not match fails", "(a)?b\\1", "b", false},
      {"also to a group repeated no time", "(a){0}\\1", "", false},
      {"captures of a lookahead that held stay for later alternatives", "(?:(?=a(b))x|ab\\1)",
       "abb", true},
      {"in the first attempt `^` holds where a lookahead starts", "a(?=^)", "ab", true},
      {"but not in later attempts", "ba(?=^)", "xba", false},
      {"in the first attempt `\\b` ignores the byte before a lookahead", "a(?=\\bb)", "ab", true},
      {"later attempts look at it", "a(?=\\bb)", "xab", false},
      {"class ranges compare signed chars", "^[\\x80-\\xff]+$", "\xC4\x83", true},
      {"\\cX is X", "\\cA", "A", true},
      {"\\uHHHH keeps its low byte", "^\\u0141$", "A", true},
      {"\\0 is the byte 0", "a\\0", std::string("a\0", 2), true},
      {"several quantifiers on one atom", "^a{2}{2}$", "aaaa", true},
      {"`.` takes neither \\n nor \\r", "a.b", "a\rb", false},
      {"`$` only at the end", "a$", "a\n", false},
      {"`^` only at the start", "^b", "a\nb", false},
      {"\\w is ASCII", "\\w", "\xC4\x83", false},
      {"an empty round may still set a capture", "(|a)*b\\1", "aab", true},
      {"and a second one at the same place, never a third", "^(?:()|())*\\1\\2", "", true},
      {"captures of a lookahead inside one that fails are dropped with it",
       "(?:(?=(?=(a))x)|)a\\1", "aa", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.why) + ": " + c.pattern + " ~ " + printable(c.subject));
    const std::optional<std::regex> reference = reference_regex(c.pattern);
    ASSERT_TRUE(reference.has_value());
    EXPECT_EQ(std::regex_search(c.subject, *reference), c.expected);
    EXPECT_EQ(search(c.pattern, c.subject) == RegexOutcome::kMatch, c.expected);
    EXPECT_EQ(search(c.pattern, c.subject, 10'000'000, RegexMatcher::Strategy::kBacktrackOnly) ==
                  RegexOutcome::kMatch,
              c.expected);
  }
}

// Random patterns and subjects over a few bytes that the grammar treats
// differently. Patterns are built from a small grammar (mostly valid), or
// are strings of pieces of syntax (mostly not).
class RandomPatterns {
 public:
  explicit RandomPatterns(uint32_t seed) : random_(seed) {}

  std::string structured() { return alternation(0); }

  std::string soup() {
    static const char* const kPieces[] = {
        "a",  "b",   "(",   ")",   "(?:",     "(?=",     "(?!",   "[",        "]",   "[^", "-",
        "*",  "+",   "?",   "{",   "}",       "{1",      "{1,",   "{1,2}",    ",",   "|",  "^",
        "$",  "\\",  "\\1", "\\b", "\\B",     "\\d",     "\\x6",  "\\x61",    "\\c", ".",  "\\u12",
        "(?", "\\2", ":]",  "[[:", "[a-\\d]", "[\\d-a]", "[z-a]", "[:alpha:]"};
    std::string pattern;
    for (uint32_t n = 1 + pick(7); n > 0; --n) pattern += kPieces[pick(std::size(kPieces))];
    return pattern;
  }

  std::string subject() {
    static const char* const kPieces[] = {"a", "b", "a", "b", "ab", "\n", "_",       " ",
                                          "-", "1", "A", "c", "\r", "",   "\xC4\x83"};
    std::string text;
    for (uint32_t n = pick(9); n > 0; --n) text += kPieces[pick(std::size(kPieces))];
    return text;
  }

 private:
  uint32_t pick(std::size_t n) { return static_cast<uint32_t>(random_() % n); }

  std::string atom(int depth) {
    static const char* const kLeaves[] = {
        "a",        "b",     ".",           "[ab]",
        "[^a]",     "[a-c]", "\\d",         "\\w",
        "\\s",      "\\W",   "\\D",         "\\S",
        "_",        "-",     "1",           "\xC4\x83",
        "[\\w-]",   "[-a]",  "\\x61",       "\\u0062",
        "\\ca",     "\\0",   "[^]",         "[]",
        "\\.",      "\\n",   "A",           "[\\b]",
        "}",        "]",     "[[:alpha:]]", "[[:digit:][:space:]]",
        "[\\s\\d]", "[^\\W]"};
    switch (depth > 2 ? pick(8) : pick(16)) {
      case 8:
      case 14:
      case 15:
        return "(" + alternation(depth + 1) + ")";
      case 9:
        return "(?:" + alternation(depth + 1) + ")";
      case 10:
        return "(?=" + alternation(depth + 1) + ")";
      case 11:
        return "(?!" + alternation(depth + 1) + ")";
      case 12:
        return "\\" + std::to_string(1 + pick(2));
      case 13: {
        static const char* const kAssertions[] = {"^", "$", "\\b", "\\B"};
        return kAssertions[pick(4)];
      }
      default:
        return kLeaves[pick(std::size(kLeaves))];
    }
  }

  std::string quantifier() {
    std::string q;
    switch (pick(14)) {
      case 0:
      case 1:
        q = "*";
        break;
      case 2:
      case 3:
        q = "+";
        break;
      case 4:
      case 5:
        q = "?";
        break;
      case 6:
        q = "{" + std::to_string(pick(3)) + "}";
        break;
      case 7:
        q = "{" + std::to_string(pick(3)) + ",}";
        break;
      case 8: {
        const uint32_t low = pick(3);
        q = "{" + std::to_string(low) + "," + std::to_string(low + pick(3)) + "}";
        break;
      }
      default:
        return q;
    }
    if (pick(3) == 0) q += "?";
    if (pick(8) == 0) q += quantifier();
    return q;
  }

  std::string sequence(int depth) {
    if (pick(10) == 0) return "";
    std::string text;
    for (uint32_t n = 1 + pick(depth > 2 ? 2 : 4); n > 0; --n) {
      const std::string single = atom(depth);
      const bool assertion = single == "^" || single == "$" || single == "\\b" || single == "\\B" ||
                             single.starts_with("(?=") || single.starts_with("(?!");
      // A quantified assertion does not compile; a few are enough.
      text += single + (!assertion || pick(20) == 0 ? quantifier() : "");
    }
    return text;
  }

  std::string alternation(int depth) {
    std::string text = sequence(depth);
    while (pick(4) == 0) text += "|" + sequence(depth);
    return text;
  }

  std::mt19937 random_;
};

// Each pattern is compiled by both; std::regex refusing means this matcher
// refuses. On each subject both walks of this matcher must give what
// std::regex_search gives. Only cases where the walk that follows libstdc++
// step by step ends within a small budget are compared, so that std::regex,
// which has no budget, finishes quickly too.
TEST(RegexMatcher, AgreesWithStdRegexOnRandomPatterns) {
  RandomPatterns patterns(20251224);
  int compared = 0;
  for (int i = 0; i < 6000; ++i) {
    const std::string pattern = i % 3 == 2 ? patterns.soup() : patterns.structured();
    SCOPED_TRACE(pattern);
    const std::optional<std::regex> reference = reference_regex(pattern);
    const RegexProgram program = RegexProgram::compile(pattern);
    if (!reference) {
      EXPECT_FALSE(program.accepted());
      continue;
    }
    // The grammar stays far from the refusals of sizes and numbers.
    ASSERT_TRUE(program.accepted());
    RegexMatcher matcher;
    for (int j = 0; j < 8; ++j) {
      const std::string subject = patterns.subject();
      SCOPED_TRACE(printable(subject));
      RegexStepBudget step_by_step(20'000);
      const RegexOutcome followed =
          matcher.search(program, subject, step_by_step, RegexMatcher::Strategy::kBacktrackOnly);
      if (followed == RegexOutcome::kAbandoned) continue;
      const bool expected = std::regex_search(subject, *reference);
      RegexStepBudget plenty(100'000'000);
      EXPECT_EQ(followed == RegexOutcome::kMatch, expected);
      EXPECT_EQ(matcher.search(program, subject, plenty),
                expected ? RegexOutcome::kMatch : RegexOutcome::kNoMatch);
      ++compared;
    }
  }
  // Most cases are compared, not skipped.
  EXPECT_GT(compared, 20'000);
}

// Issue 11, fault 1: with a back-reference the walk must try every way of
// splitting the subject between the groups, which grows exponentially with
// its length (about 41 s for the demo dictionary's 464 forms through
// std::regex). The budget ends it; the same pattern without the
// back-reference is answered in a number of steps linear in the subject.
TEST(RegexMatcher, ExponentialBackReferencePatternsAreAbandoned) {
  const std::string subject(40, 'a');
  for (const std::string pattern : {"^(.*)*(.*)*(.*)*x\\1", "^((.*)*)*((.*)*)*x\\1$"}) {
    SCOPED_TRACE(pattern);
    const RegexProgram program = RegexProgram::compile(pattern);
    RegexMatcher matcher;
    RegexStepBudget budget(1'000'000);
    EXPECT_EQ(matcher.search(program, subject, budget), RegexOutcome::kAbandoned);
    EXPECT_EQ(budget.left(), 0u);
    // A budget once spent abandons at once.
    EXPECT_EQ(matcher.search(program, "x", budget), RegexOutcome::kAbandoned);

    const std::string without = pattern.substr(0, pattern.find("\\1"));
    const RegexProgram linear = RegexProgram::compile(without);
    RegexStepBudget enough(1'000'000);
    const std::string long_subject(10'000, 'a');
    EXPECT_EQ(matcher.search(linear, long_subject, enough), RegexOutcome::kNoMatch);
    EXPECT_LE(1'000'000 - enough.left(), 4 * linear.nodes().size() * (long_subject.size() + 1));
  }
}

// The budget belongs to the caller: several searches spend one budget.
TEST(RegexMatcher, SearchesShareTheirCallersBudget) {
  const RegexProgram program = RegexProgram::compile("^(.)*(.)*\\1\\2x");
  RegexMatcher matcher;
  RegexStepBudget single(100'000'000);
  ASSERT_EQ(matcher.search(program, "abcdefgh", single), RegexOutcome::kNoMatch);
  const uint64_t one_search = 100'000'000 - single.left();
  RegexStepBudget shared(one_search * 3 + one_search / 2);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(matcher.search(program, "abcdefgh", shared), RegexOutcome::kNoMatch);
  }
  EXPECT_EQ(matcher.search(program, "abcdefgh", shared), RegexOutcome::kAbandoned);
}

// Nesting and length limited by nothing but the pattern's size: nothing
// recurses, so the thread's stack is never at risk.
TEST(RegexMatcher, DeepPatternsAndLongSubjectsNeedNoStack) {
  const std::string nested = std::string(499, '(') + "a" + std::string(499, ')');
  EXPECT_EQ(search(nested, "xa"), RegexOutcome::kMatch);
  std::string lookaheads;
  for (int i = 0; i < 200; ++i) lookaheads += "(?=";
  lookaheads += "a" + std::string(200, ')');
  EXPECT_EQ(search(lookaheads, "ba"), RegexOutcome::kMatch);

  const std::string long_subject(1 << 20, 'a');
  EXPECT_EQ(search("^(a|b)+$", long_subject), RegexOutcome::kMatch);
  EXPECT_EQ(search("(a|b)*c", long_subject), RegexOutcome::kNoMatch);
  EXPECT_EQ(search("^(?:a|b)*?$", long_subject), RegexOutcome::kMatch);
}

}  // namespace
}  // namespace orzu
