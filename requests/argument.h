// Argument: one positional argument of a dispatch member, independent of the
// automation platform.
//
// An argument is absent (the position was not given, or the host passed an
// empty, null or error value), a 32-bit integer, a boolean, a UTF-8 text, or
// another value that only knows how to convert itself. Every argument carries
// conversions to the three kinds, each of which may fail (nullopt). The
// factories integer(), boolean() and text() give the plain rules below; a
// platform replaces them with its own (on Windows: VariantChangeType on the
// original VARIANT) through with_conversions(), and other() takes them as
// given. A missing conversion (an empty std::function) counts as failing.
//
// The plain rules, modelled on VariantChangeType with flags 0:
//   integer -> boolean: not 0;            integer -> text: decimal.
//   boolean -> integer: -1 or 0;          boolean -> text: "-1" or "0".
//   text -> integer: parse_integer_text;  text -> boolean: parse_boolean_text.
//
// The readers apply the absent rule, take the value of an argument of their
// own kind unchanged, convert any other, and fall back to the default
// whenever the conversion fails. Arguments are plain values; a conversion
// must be callable while the argument lives, from the thread of the call.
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

// The readers of the search and dictionary-list requests. A null or absent
// argument gives the default (false for the boolean reader).
std::string variant_to_utf8(const Argument* argument, std::string_view default_text);
int32_t variant_to_int(const Argument* argument, int32_t default_value);
bool variant_to_bool(const Argument* argument);

// Text read as a number: optional white space, an optional sign, decimal
// digits, optional white space, within the 32-bit range. Anything else
// (an empty text, "0x10", "1.5", "12abc", an overflow) fails.
std::optional<int32_t> parse_integer_text(std::string_view text);

// Text read as a boolean: "true" or "false" in any letter case, or a decimal
// number (optional sign, digits, optional fraction) that is true when not
// zero; white space around either is allowed. Anything else fails.
std::optional<bool> parse_boolean_text(std::string_view text);

}  // namespace orzu
