// How the option values of the command line read numbers, shared by every
// front that takes the same option words (the command, the HTTP API).
// Pure functions.
#pragma once

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <optional>
#include <string_view>

namespace orzu::cli {

// A decimal whole number that fits 32 bits, and nothing else around it.
inline std::optional<int32_t> whole_number(std::string_view value) {
  int32_t number = 0;
  const char* end = value.data() + value.size();
  const auto [stop, error] = std::from_chars(value.data(), end, number);
  if (value.empty() || error != std::errc() || stop != end) return std::nullopt;
  return number;
}

// Optional '-' and decimal digits: what is meant as a number, even when it
// does not fit.
inline bool looks_like_a_number(std::string_view value) {
  if (value.starts_with('-')) value.remove_prefix(1);
  return !value.empty() &&
         std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace orzu::cli
