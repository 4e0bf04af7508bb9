// The recorded cases (regex_cases.txt): random patterns and subjects over a
// few bytes that the grammar treats differently, with the answers the
// matcher gave when they were recorded (record_regex_cases.cpp). Both walks
// must still give them: the matcher's, and the step-by-step one within the
// budget it answered in then. Where the standard library is libstdc++, whose
// readings the matcher keeps, std::regex is asked too and must agree, but
// for the rows whose note says it differs.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "text/regex/regex_matcher.h"
#include "text/regex/regex_program.h"
#include "text/regex/tests/backtrack_search.h"
#include "text/regex/tests/outcome_name.h"
#include "text/regex/tests/reference_regex.h"
#include "text/regex/tests/regex_cases.h"

namespace orzu {
namespace {

TEST(RegexCases, TheTableReadsBackAsItWasWritten) {
  const std::vector<test::RegexCase> rows = {
      {"a|b", "", test::RegexExpectation::kMatch, ""},
      {"a|b", "x\ty\n%#", test::RegexExpectation::kNoMatch, "a note"},
      {"", "\x7f", test::RegexExpectation::kMatch, ""},
      {"#(", "", test::RegexExpectation::kRefused, ""},
      {"%\r", "", test::RegexExpectation::kRefused, "another"},
      {"a|b", "b", test::RegexExpectation::kMatch, ""},
  };
  const std::optional<std::vector<test::RegexCase>> read =
      test::parse_regex_cases(test::format_regex_cases(rows));
  ASSERT_TRUE(read.has_value());
  ASSERT_EQ(read->size(), rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ((*read)[i].pattern, rows[i].pattern);
    EXPECT_EQ((*read)[i].subject, rows[i].subject);
    EXPECT_EQ((*read)[i].expected, rows[i].expected);
    EXPECT_EQ((*read)[i].note, rows[i].note);
  }
  for (const char* broken : {"\tx\tmatch\n", "a\nx\tmatch\n", "a\n\tx\tperhaps\n", "%4\n"}) {
    EXPECT_FALSE(test::parse_regex_cases(broken).has_value()) << broken;
  }
}

TEST(RegexCases, EveryRecordedAnswerIsStillGiven) {
  const std::optional<std::vector<test::RegexCase>> rows = test::read_regex_cases(ORZU_REGEX_CASES);
  ASSERT_TRUE(rows.has_value()) << "cannot read " << ORZU_REGEX_CASES;
  // Most cases are compared, not skipped.
  EXPECT_GT(rows->size(), 20'000u);

  std::string compiled_pattern;
  RegexProgram program;
  std::optional<test::ReferenceRegex> reference;
  RegexMatcher matcher;
  test::BacktrackingMatcher backtracking;
  for (const test::RegexCase& row : *rows) {
    SCOPED_TRACE(row.pattern + " ~ " + test::printable(row.subject));
    if (row.pattern != compiled_pattern || row.expected == test::RegexExpectation::kRefused) {
      program = RegexProgram::compile(row.pattern);
      reference.emplace(row.pattern);
      compiled_pattern = row.pattern;
    }
    const bool compare_with_reference = test::kHaveReferenceRegex && row.note.empty();
    if (row.expected == test::RegexExpectation::kRefused) {
      EXPECT_FALSE(program.accepted());
      if (compare_with_reference) {
        EXPECT_FALSE(reference->accepted());
      }
      continue;
    }
    // The grammar stays far from the refusals of sizes and numbers.
    ASSERT_TRUE(program.accepted());
    const RegexOutcome expected = row.expected == test::RegexExpectation::kMatch
                                      ? RegexOutcome::kMatch
                                      : RegexOutcome::kNoMatch;
    RegexStepBudget step_by_step(test::kBacktrackCaseSteps);
    EXPECT_STREQ(test::outcome_name(backtracking.search(program, row.subject, step_by_step)),
                 test::outcome_name(expected));
    RegexStepBudget plenty(100'000'000);
    EXPECT_STREQ(test::outcome_name(matcher.search(program, row.subject, plenty)),
                 test::outcome_name(expected));
    if (compare_with_reference) {
      ASSERT_TRUE(reference->accepted());
      EXPECT_EQ(reference->search(row.subject), expected == RegexOutcome::kMatch);
    }
  }
}

}  // namespace
}  // namespace orzu
