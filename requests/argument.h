// Argument: one positional argument of a dispatch member, independent of the
// automation platform.
//
// An argument is one of: absent (the position was not given, or the host
// passed an empty, null or error value), a 32-bit integer, a boolean, a UTF-8
// text, or a converted value: a value of the platform's own, given as what
// the platform makes of it as each of the three kinds (on Windows,
// VariantChangeType on the VARIANT; nothing where it cannot convert).
//
// The readers apply the absent rule, take the value of an argument of their
// own kind unchanged, convert a plain value of another kind by the plain
// rules below, take a converted value's reading for their kind, and fall
// back to the default whenever a conversion fails. The plain rules, modelled
// on VariantChangeType with flags 0:
//   integer -> boolean: not 0;            integer -> text: decimal.
//   boolean -> integer: -1 or 0;          boolean -> text: "-1" or "0".
//   text -> integer: parse_integer_text;  text -> boolean: parse_boolean_text.
// Arguments are plain values, safe to copy and to read from any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

namespace orzu {

// What a platform made of one of its values as each kind.
struct ConvertedValue {
  std::optional<int32_t> integer;
  std::optional<bool> boolean;
  std::optional<std::string> text;
};

class Argument {
 public:
  using Value = std::variant<std::monostate, int32_t, bool, std::string, ConvertedValue>;

  Argument() = default;  // absent
  static Argument absent() { return Argument(); }
  static Argument integer(int32_t value) {
    return Argument(Value(std::in_place_type<int32_t>, value));
  }
  static Argument boolean(bool value) { return Argument(Value(std::in_place_type<bool>, value)); }
  static Argument text(std::string value) {
    return Argument(Value(std::in_place_type<std::string>, std::move(value)));
  }
  // A value of the platform's own, by its readings ({} reads as nothing).
  static Argument other(ConvertedValue readings) {
    return Argument(Value(std::in_place_type<ConvertedValue>, std::move(readings)));
  }

  const Value& value() const { return value_; }
  bool is_absent() const { return std::holds_alternative<std::monostate>(value_); }
  // The text of a text argument; empty for any other.
  const std::string& text_value() const;

 private:
  explicit Argument(Value value) : value_(std::move(value)) {}

  Value value_;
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
