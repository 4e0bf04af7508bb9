// The reference the matcher's readings were taken from: std::regex of
// libstdc++ (ECMAScript, default flags, the "C" locale), for the tests that
// compare with it live. With another standard library kHaveReferenceRegex is
// false and the tests rely on the recorded cases alone (regex_cases.txt):
// its readings differ, and they are not the ones the matcher keeps.
#pragma once

#include <optional>
#include <string>
#include <utility>

#if defined(__GLIBCXX__)
#include <locale>
#include <regex>
#endif

namespace orzu::test {

#if defined(__GLIBCXX__)
inline constexpr bool kHaveReferenceRegex = true;
#else
inline constexpr bool kHaveReferenceRegex = false;
#endif

// One pattern compiled by std::regex, when it accepts it (never without
// libstdc++).
class ReferenceRegex {
 public:
  explicit ReferenceRegex(const std::string& pattern) {
#if defined(__GLIBCXX__)
    try {
      std::regex expression;
      expression.imbue(std::locale::classic());
      expression.assign(pattern, std::regex::ECMAScript);
      expression_ = std::move(expression);
    } catch (const std::regex_error&) {
    }
#else
    (void)pattern;
#endif
  }

  bool accepted() const {
#if defined(__GLIBCXX__)
    return expression_.has_value();
#else
    return false;
#endif
  }

  // std::regex_search's answer; false when the pattern was rejected.
  bool search(const std::string& subject) const {
#if defined(__GLIBCXX__)
    return expression_ && std::regex_search(subject, *expression_);
#else
    (void)subject;
    return false;
#endif
  }

 private:
#if defined(__GLIBCXX__)
  std::optional<std::regex> expression_;
#endif
};

// std::regex_search's answer, or nothing when std::regex rejects the
// pattern (and always nothing without libstdc++).
inline std::optional<bool> reference_search(const std::string& pattern,
                                            const std::string& subject) {
  const ReferenceRegex reference(pattern);
  if (!reference.accepted()) return std::nullopt;
  return reference.search(subject);
}

inline bool reference_accepts(const std::string& pattern) {
  return ReferenceRegex(pattern).accepted();
}

// A subject as a trace shows it: line breaks and control bytes escaped.
inline std::string printable(const std::string& text) {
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

}  // namespace orzu::test
