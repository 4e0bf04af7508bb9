// record_regex_cases: writes the recorded table of regular-expression cases
// (regex_cases.txt, beside this file) that regex_cases_test.cpp reads.
//
// The cases are random patterns and subjects over a few bytes that the
// grammar treats differently, drawn from a fixed seed: patterns built from a
// small grammar (mostly valid) or strung from pieces of syntax (mostly not).
// A pattern the matcher refuses is one row, "refused". An accepted pattern
// gives a row per subject whose answer the step-by-step walk finds within a
// small budget, so that std::regex, which has no budget, finishes quickly
// too. Each row records the matcher's answer; where std::regex (libstdc++)
// answers otherwise the row says so in a note, and the matcher's answer is
// still the one recorded.
//
// Usage: record_regex_cases > text/regex/tests/regex_cases.txt
// Only meaningful where the standard library is libstdc++; run it after a
// change that is meant to change answers, and review the difference.
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <iterator>
#include <locale>
#include <optional>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "text/regex/regex_program.h"
#include "text/regex/tests/backtrack_search.h"
#include "text/regex/tests/regex_cases.h"

namespace {

using namespace orzu;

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

}  // namespace

int main() {
  std::vector<test::RegexCase> rows;
  RandomPatterns patterns(20251224);
  int differences = 0;
  test::BacktrackingMatcher backtracking;
  for (int i = 0; i < 6000; ++i) {
    const std::string pattern = i % 3 == 2 ? patterns.soup() : patterns.structured();
    const std::optional<std::regex> reference = reference_regex(pattern);
    const RegexProgram program = RegexProgram::compile(pattern);
    if (!program.accepted()) {
      const std::string note = reference ? "std::regex accepts it" : "";
      differences += reference ? 1 : 0;
      rows.push_back({pattern, "", test::RegexExpectation::kRefused, note});
      continue;
    }
    for (int j = 0; j < 8; ++j) {
      const std::string subject = patterns.subject();
      RegexStepBudget step_by_step(test::kBacktrackCaseSteps);
      const RegexOutcome followed = backtracking.search(program, subject, step_by_step);
      if (followed == RegexOutcome::kAbandoned) continue;
      const bool matched = followed == RegexOutcome::kMatch;
      std::string note;
      if (!reference) {
        note = "std::regex rejects the pattern";
      } else if (std::regex_search(subject, *reference) != matched) {
        note = "std::regex answers otherwise";
      }
      differences += note.empty() ? 0 : 1;
      rows.push_back({pattern, subject,
                      matched ? test::RegexExpectation::kMatch : test::RegexExpectation::kNoMatch,
                      note});
    }
  }
  std::cout << test::format_regex_cases(rows);
  std::fprintf(stderr, "%zu rows, %d where std::regex differs\n", rows.size(), differences);
  return 0;
}
