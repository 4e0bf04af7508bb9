#include "text/regex/regex_matcher.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "text/regex/regex_program.h"
#include "text/regex/tests/backtrack_search.h"
#include "text/regex/tests/reference_regex.h"

namespace orzu {
namespace {

RegexOutcome search(const std::string& pattern, const std::string& subject,
                    uint64_t steps = 10'000'000) {
  const RegexProgram program = RegexProgram::compile(pattern);
  RegexMatcher matcher;
  RegexStepBudget budget(steps);
  return matcher.search(program, subject, budget);
}

RegexOutcome backtrack_search(const std::string& pattern, const std::string& subject) {
  const RegexProgram program = RegexProgram::compile(pattern);
  test::BacktrackingMatcher matcher;
  RegexStepBudget budget(10'000'000);
  return matcher.search(program, subject, budget);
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
    if (test::kHaveReferenceRegex) {
      EXPECT_FALSE(test::reference_accepts(pattern));
    }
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
    if (test::kHaveReferenceRegex) {
      EXPECT_TRUE(test::reference_accepts(pattern));
    }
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
      {"captures of a lookahead inside one that fails are dropped with it", "(?:(?=(?=(a))x)|)a\\1",
       "aa", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.why) + ": " + c.pattern + " ~ " + test::printable(c.subject));
    if (test::kHaveReferenceRegex) {
      EXPECT_EQ(test::reference_search(c.pattern, c.subject), c.expected);
    }
    EXPECT_EQ(search(c.pattern, c.subject) == RegexOutcome::kMatch, c.expected);
    EXPECT_EQ(backtrack_search(c.pattern, c.subject) == RegexOutcome::kMatch, c.expected);
  }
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
