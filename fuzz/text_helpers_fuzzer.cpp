// The text helpers behind the SQL functions on any pair of texts.
//
// Input: the first text up to the first NUL byte (or all of it), the second
// text after it. Checks edit_distance against the plain two-row table, the
// prepared EditDistanceQuery against the free function, the bounds the
// contract gives (the length difference and the longer length), and
// `similar` (the same distance) on a connection of its own. Each text is
// then the pattern for the other, through the bounded matcher: its two walks
// (the remembering one and the plain backtracking one) must agree whenever
// both finish within the budget, the SQL function `regex` must give the
// matcher's answer (or abandon the statement when the matcher abandons), and
// ecmascript_search the same with its full budget. Where the plain walk
// finishes in few steps and the pattern is short and has no large count,
// std::regex (the reference whose meaning the matcher keeps) must accept
// exactly the patterns the matcher does not refuse as invalid, and give the
// same answer; that comparison is made only where the standard library is
// libstdc++, whose readings the matcher keeps.
#include <sqlite3.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "text/edit_distance.h"
#include "text/regex/regex_matcher.h"
#include "text/regex/regex_program.h"
#include "text/regex/regex_search.h"
#include "text/regex/tests/backtrack_search.h"
#include "text/regex/tests/outcome_name.h"
#include "text/regex/tests/reference_regex.h"
#include "text/sql_functions.h"
#include "text/tests/plain_edit_distance.h"
#include "text/utf8.h"

namespace {

using namespace orzu;

// The plain table costs the product of the lengths: longer texts are cut.
constexpr std::size_t kMaxTextBytes = 600;
// The steps one search may take here: small, so that every input ends fast.
constexpr uint64_t kStepBudget = 50'000;
// std::regex is asked only about short patterns and subjects whose plain
// walk took at most this many steps, as it takes about as many.
constexpr uint64_t kReferenceSteps = 20'000;
constexpr std::size_t kReferencePatternBytes = 64;
constexpr std::size_t kReferenceSubjectBytes = 64;

// Whether a pattern holds a number of three digits or more: libstdc++'s
// compiler copies a repeated atom once per count, so such patterns cost it
// far more than the matcher's steps show.
bool has_large_number(std::string_view pattern) {
  std::size_t digits = 0;
  for (const char c : pattern) {
    digits = (c >= '0' && c <= '9') ? digits + 1 : 0;
    if (digits >= 3) return true;
  }
  return false;
}

class SqlFunctions {
 public:
  SqlFunctions() {
    sqlite3_open(":memory:", &connection_);
    register_sql_functions(connection_, kStepBudget);
    sqlite3_prepare_v2(connection_, "select similar(?1, ?2)", -1, &similar_, nullptr);
    sqlite3_prepare_v2(connection_, "select regex(?1, ?2)", -1, &regex_, nullptr);
  }
  // Lives until the process ends: libFuzzer never returns from its loop.

  int similar(std::string_view text, std::string_view other) {
    bind(similar_, text, other);
    fuzz::check(sqlite3_step(similar_) == SQLITE_ROW, "similar gave no row");
    const int value = sqlite3_column_int(similar_, 0);
    sqlite3_reset(similar_);
    return value;
  }

  // The matcher's outcome as the SQL function reports it.
  RegexOutcome regex(std::string_view subject, std::string_view pattern) {
    bind(regex_, subject, pattern);
    const int step = sqlite3_step(regex_);
    RegexOutcome outcome = RegexOutcome::kAbandoned;
    if (step == SQLITE_ROW) {
      outcome = sqlite3_column_int(regex_, 0) == 1 ? RegexOutcome::kMatch : RegexOutcome::kNoMatch;
    } else {
      fuzz::check(step == kRegexAbandoned, "regex ended its statement with another code");
    }
    sqlite3_reset(regex_);
    return outcome;
  }

 private:
  // An empty text is bound from a real address: a null one would bind NULL.
  static void bind(sqlite3_stmt* statement, std::string_view first, std::string_view second) {
    if (first.empty()) first = "";
    if (second.empty()) second = "";
    sqlite3_bind_text(statement, 1, first.data(), static_cast<int>(first.size()), SQLITE_STATIC);
    sqlite3_bind_text(statement, 2, second.data(), static_cast<int>(second.size()), SQLITE_STATIC);
  }

  sqlite3* connection_ = nullptr;
  sqlite3_stmt* similar_ = nullptr;
  sqlite3_stmt* regex_ = nullptr;
};

struct Walk {
  RegexOutcome outcome;
  uint64_t steps;
};

// Matcher: RegexMatcher or test::BacktrackingMatcher.
template <typename Matcher>
Walk walk(const RegexProgram& program, std::string_view subject) {
  Matcher matcher;
  RegexStepBudget budget(kStepBudget);
  const RegexOutcome outcome = matcher.search(program, subject, budget);
  return {outcome, kStepBudget - budget.left()};
}

void check_regex(SqlFunctions& functions, std::string_view subject, std::string_view pattern) {
  const RegexProgram program = RegexProgram::compile(pattern);
  const Walk remembering = walk<RegexMatcher>(program, subject);
  const Walk plain = walk<test::BacktrackingMatcher>(program, subject);
  if (remembering.outcome != RegexOutcome::kAbandoned &&
      plain.outcome != RegexOutcome::kAbandoned && remembering.outcome != plain.outcome) {
    fuzz::fail("the two walks of the matcher agree", test::outcome_name(remembering.outcome),
               test::outcome_name(plain.outcome));
  }
  const RegexOutcome sql = functions.regex(subject, pattern);
  if (sql != remembering.outcome) {
    fuzz::fail("the SQL function regex gives the matcher's answer", test::outcome_name(sql),
               test::outcome_name(remembering.outcome));
  }
  if (remembering.outcome != RegexOutcome::kAbandoned) {
    const bool searched = ecmascript_search(subject, pattern);
    fuzz::check(searched == (remembering.outcome == RegexOutcome::kMatch),
                "ecmascript_search gives the matcher's answer", pattern);
  }
  const bool refused_otherwise = !program.accepted() && program.refusal() != RegexRefusal::kInvalid;
  if (!test::kHaveReferenceRegex || pattern.size() > kReferencePatternBytes ||
      subject.size() > kReferenceSubjectBytes || has_large_number(pattern) || refused_otherwise ||
      plain.outcome == RegexOutcome::kAbandoned || plain.steps > kReferenceSteps) {
    return;
  }
  // Copied into strings, which end in a NUL as SQLite's texts do:
  // libstdc++'s scanner reads the byte after a pattern that ends in '('.
  const std::optional<bool> reference =
      test::reference_search(std::string(pattern), std::string(subject));
  if (!program.accepted()) {
    fuzz::check(!reference.has_value(), "a pattern std::regex accepts was refused as invalid",
                pattern);
    return;
  }
  fuzz::check(reference.has_value(), "a pattern std::regex rejects was accepted", pattern);
  if (*reference != (plain.outcome == RegexOutcome::kMatch)) {
    fuzz::fail("the matcher gives std::regex's answer", test::outcome_name(plain.outcome),
               *reference ? "match" : "no match");
  }
}

// The distance both ways round, and through the prepared query both ways,
// against one plain table (the distance is symmetric).
void check_distance(std::string_view a, std::string_view b) {
  const int32_t expected = test::reference_distance(a, b);
  const int32_t found[] = {edit_distance(a, b), edit_distance(b, a),
                           EditDistanceQuery(b).distance_to(a),
                           EditDistanceQuery(a).distance_to(b)};
  for (const int32_t distance : found) {
    if (distance != expected) {
      fuzz::fail("edit_distance and EditDistanceQuery equal the plain table",
                 std::to_string(distance), std::to_string(expected));
    }
  }
  const auto length_a = static_cast<int32_t>(utf8_decode(a).size());
  const auto length_b = static_cast<int32_t>(utf8_decode(b).size());
  fuzz::check(expected >= std::abs(length_a - length_b) && expected <= std::max(length_a, length_b),
              "edit_distance outside its bounds");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static SqlFunctions functions;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t nul = input.find('\0');
  std::string_view first = input.substr(0, nul);
  std::string_view second =
      nul == std::string_view::npos ? std::string_view{} : input.substr(nul + 1);
  first = first.substr(0, kMaxTextBytes);
  second = second.substr(0, kMaxTextBytes);

  check_distance(first, second);
  if (functions.similar(first, second) != edit_distance(first, second)) {
    fuzz::fail("similar equals edit_distance", first, second);
  }
  check_regex(functions, first, second);
  check_regex(functions, second, first);
  return 0;
}
