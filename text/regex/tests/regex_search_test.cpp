#include "text/regex/regex_search.h"

#include <gtest/gtest.h>

#include <string>

namespace orzu {
namespace {

TEST(EcmascriptSearch, FollowsTheEcmascriptGrammar) {
  struct Case {
    std::string subject;
    std::string pattern;
    bool expected;
  };
  const Case cases[] = {
      {"casă", "as", true},
      {"casă", "^as", false},
      {"casă", "ă$", true},
      {"Casa", "casa", false},
      {"casa", "(", false},
      {"casa", "", true},
      {"", "^$", true},
      {"a\nb", "a.b", false},
      {"a b", "a\\sb", true},
      {"abab", "^(ab)\\1$", true},
      {"abc", "(?=b)c", false},
      {"abc", "b(?=c)", true},
      {"casa mare", "\\bmare", true},
      {"casa", "a{2,1}", false},
      {"ă", "^..$", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.subject + " ~ " + c.pattern);
    EXPECT_EQ(ecmascript_search(c.subject, c.pattern), c.expected);
  }
}

// Subjects and patterns on which std::regex would recurse deeply enough to
// exhaust a thread's stack.
TEST(EcmascriptSearch, SurvivesLongSubjectsAndHeavyPatterns) {
  const std::string long_subject(1 << 20, 'a');
  EXPECT_TRUE(ecmascript_search(long_subject, "^a*$"));
  EXPECT_TRUE(ecmascript_search(long_subject, "^(a|b)+$"));
  EXPECT_FALSE(ecmascript_search(long_subject + "b", "^a*$"));
  // Back-references need the backtracking matcher: tried on short subjects
  // only.
  EXPECT_TRUE(ecmascript_search(std::string(200, 'a'), "^(a+)\\1$"));
  EXPECT_FALSE(ecmascript_search(long_subject, "^(a+)\\1$"));

  EXPECT_FALSE(ecmascript_search("a", std::string(200000, 'a')));
  EXPECT_FALSE(ecmascript_search("a", std::string(100000, '(') + std::string(100000, ')')));
  EXPECT_FALSE(ecmascript_search("b", "(a?){30000}b"));
  EXPECT_FALSE(ecmascript_search("b", "((a?){200}){200}b"));
  EXPECT_FALSE(ecmascript_search("b", "(a?){99999999999999999999}b"));
  // Below the limits the same forms run.
  EXPECT_TRUE(ecmascript_search("b", "(a?){100}b"));
  EXPECT_TRUE(ecmascript_search(std::string(500, 'a'), std::string(500, 'a')));
}

}  // namespace
}  // namespace orzu
