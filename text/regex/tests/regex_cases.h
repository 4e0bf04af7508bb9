// The recorded table of regular-expression cases (regex_cases.txt): rows of
// a pattern, a subject and the answer the matcher must give, read by the
// tests and written by record_regex_cases.
//
// The file groups the rows by pattern. A line that does not start with a tab
// is a pattern; a pattern that does not compile is followed by a tab and
// "refused", and has no subjects. Each line that starts with a tab is a
// subject of the pattern above it, a tab and the answer, "match" or
// "no match". Either kind of line may end with a tab and a note (where
// std::regex answers otherwise). Bytes below 0x20, 0x7F, '#' and '%' are
// written "%HH" (two upper-case hex digits), every other byte as itself, so
// that a pattern reads as it is typed; an empty line is the empty pattern.
// Lines starting with '#' are comments.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orzu::test {

enum class RegexExpectation : uint8_t { kMatch, kNoMatch, kRefused };

struct RegexCase {
  std::string pattern;
  std::string subject;  // empty when refused
  RegexExpectation expected;
  std::string note;
};

// The budget within which the step-by-step walk answered every row.
inline constexpr uint64_t kBacktrackCaseSteps = 20'000;

// The whole file for these rows, a heading of comments first.
std::string format_regex_cases(const std::vector<RegexCase>& rows);

// The rows of a file's text; nothing when a line that is not a comment is
// not one of the table's.
std::optional<std::vector<RegexCase>> parse_regex_cases(std::string_view text);

// The rows of a file; nothing when it cannot be read or does not parse.
std::optional<std::vector<RegexCase>> read_regex_cases(const std::string& path);

}  // namespace orzu::test
