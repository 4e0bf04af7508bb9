// Argument: one positional argument of a dispatch member, independent of the
// automation platform.
//
// An argument is absent (the position was not given, or the host passed an
// empty, null or error value), a 32-bit integer, a boolean, a UTF-8 text, or
// another value that only knows how to convert itself. Every argument may also
// carry conversions to the other kinds, which may fail: on Windows they call
// VariantChangeType on the original VARIANT; elsewhere they follow the same
// rules for the plain kinds (see make_conversions_for_plain_kinds).
//
// The readers apply the absent rule and fall back to the default whenever a
// conversion fails. Arguments are plain values; a conversion must be callable
// while the argument lives, from the thread of the call.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace orzu {

struct ArgumentConversions {
  std::function<std::optional<int32_t>()> to_int;
  std::function<std::optional<bool>()> to_bool;
  std::function<std::optional<std::string>()> to_text;
};

class Argument {
 public:
  enum class Kind { absent, integer, boolean, text, other };

  Argument() = default;  // absent
  static Argument absent() { return Argument(); }
  static Argument integer(int32_t value);
  static Argument boolean(bool value);
  static Argument text(std::string value);
  // Any other value: only its conversions are known.
  static Argument other(ArgumentConversions conversions);

  // Replaces the conversions of a plain argument (the platform's own rules).
  Argument with_conversions(ArgumentConversions conversions) &&;

  Kind kind() const { return kind_; }
  bool is_absent() const { return kind_ == Kind::absent; }
  int32_t integer_value() const { return integer_; }
  bool boolean_value() const { return boolean_; }
  const std::string& text_value() const { return text_; }
  const ArgumentConversions& conversions() const { return conversions_; }

 private:
  Kind kind_ = Kind::absent;
  int32_t integer_ = 0;
  bool boolean_ = false;
  std::string text_;
  ArgumentConversions conversions_;
};

// Positional arguments in call order: position 0 first.
using Arguments = std::span<const Argument>;

// The argument at a position, or nullptr when the call has fewer arguments.
const Argument* argument_at(Arguments arguments, std::size_t position);

// The readers of the search and dictionary-list requests.
std::string variant_to_utf8(const Argument* argument, std::string_view default_text);
int32_t variant_to_int(const Argument* argument, int32_t default_value);
bool variant_to_bool(const Argument* argument);

}  // namespace orzu
