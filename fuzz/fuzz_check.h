// fuzz_check: how a fuzz target reports a property that does not hold.
//
// Prints what was compared, with both sides as escaped bytes, and aborts, so
// that libFuzzer saves the input as a crash artifact. Used only by the fuzz
// targets in this folder.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace orzu::fuzz {

inline std::string escaped(std::string_view bytes) {
  std::string out;
  for (const unsigned char c : bytes) {
    if (c >= 0x20 && c < 0x7F && c != '\\') {
      out += static_cast<char>(c);
    } else {
      char code[8];
      std::snprintf(code, sizeof code, "\\x%02X", c);
      out += code;
    }
  }
  return out;
}

[[noreturn]] inline void fail(const char* what, std::string_view got, std::string_view expected) {
  std::fprintf(stderr, "fuzz check failed: %s\n  got:      \"%s\"\n  expected: \"%s\"\n", what,
               escaped(got).c_str(), escaped(expected).c_str());
  std::abort();
}

inline void check_equal(const char* what, std::string_view got, std::string_view expected) {
  if (got != expected) fail(what, got, expected);
}

inline void check(bool holds, const char* what, std::string_view context = {}) {
  if (!holds) fail(what, context, "");
}

}  // namespace orzu::fuzz
