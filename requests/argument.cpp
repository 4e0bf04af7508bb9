#include "requests/argument.h"

#include <charconv>
#include <utility>

#include "text/ascii.h"

namespace orzu {
namespace {

ArgumentConversions plain_integer_conversions(int32_t value) {
  return {
      [value] { return std::optional<int32_t>(value); },
      [value] { return std::optional<bool>(value != 0); },
      [value] { return std::optional<std::string>(std::to_string(value)); },
  };
}

ArgumentConversions plain_boolean_conversions(bool value) {
  return {
      [value] { return std::optional<int32_t>(value ? -1 : 0); },
      [value] { return std::optional<bool>(value); },
      [value] { return std::optional<std::string>(value ? "-1" : "0"); },
  };
}

// The text is copied into the conversions so that they stay valid however
// the argument is moved.
ArgumentConversions plain_text_conversions(const std::string& value) {
  return {
      [value] { return parse_integer_text(value); },
      [value] { return parse_boolean_text(value); },
      [value] { return std::optional<std::string>(value); },
  };
}

template <typename T>
std::optional<T> convert(const std::function<std::optional<T>()>& conversion) {
  if (!conversion) return std::nullopt;
  return conversion();
}

}  // namespace

Argument Argument::integer(int32_t value) {
  Argument argument;
  argument.kind_ = Kind::integer;
  argument.integer_ = value;
  argument.conversions_ = plain_integer_conversions(value);
  return argument;
}

Argument Argument::boolean(bool value) {
  Argument argument;
  argument.kind_ = Kind::boolean;
  argument.boolean_ = value;
  argument.conversions_ = plain_boolean_conversions(value);
  return argument;
}

Argument Argument::text(std::string value) {
  Argument argument;
  argument.kind_ = Kind::text;
  argument.conversions_ = plain_text_conversions(value);
  argument.text_ = std::move(value);
  return argument;
}

Argument Argument::other(ArgumentConversions conversions) {
  Argument argument;
  argument.kind_ = Kind::other;
  argument.conversions_ = std::move(conversions);
  return argument;
}

Argument Argument::with_conversions(ArgumentConversions conversions) && {
  conversions_ = std::move(conversions);
  return std::move(*this);
}

const Argument* argument_at(Arguments arguments, std::size_t position) {
  return position < arguments.size() ? &arguments[position] : nullptr;
}

std::string variant_to_utf8(const Argument* argument, std::string_view default_text) {
  if (argument == nullptr || argument->is_absent()) return std::string(default_text);
  if (argument->kind() == Argument::Kind::text) return argument->text_value();
  return convert(argument->conversions().to_text).value_or(std::string(default_text));
}

int32_t variant_to_int(const Argument* argument, int32_t default_value) {
  if (argument == nullptr || argument->is_absent()) return default_value;
  if (argument->kind() == Argument::Kind::integer) return argument->integer_value();
  return convert(argument->conversions().to_int).value_or(default_value);
}

bool variant_to_bool(const Argument* argument) {
  if (argument == nullptr || argument->is_absent()) return false;
  if (argument->kind() == Argument::Kind::boolean) return argument->boolean_value();
  return convert(argument->conversions().to_bool).value_or(false);
}

std::optional<int32_t> parse_integer_text(std::string_view text) {
  text = trim_ascii_white_space(text);
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
    // "+-5" must not get past from_chars, which accepts the minus.
    if (!text.empty() && text.front() == '-') return std::nullopt;
  }
  int32_t value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  if (text.empty() || error != std::errc() || stop != end) return std::nullopt;
  return value;
}

std::optional<bool> parse_boolean_text(std::string_view text) {
  text = trim_ascii_white_space(text);
  if (equals_ignoring_ascii_case(text, "true")) return true;
  if (equals_ignoring_ascii_case(text, "false")) return false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) text.remove_prefix(1);
  bool any_digit = false;
  bool non_zero = false;
  bool seen_point = false;
  for (const char c : text) {
    if (is_ascii_digit(c)) {
      any_digit = true;
      non_zero = non_zero || c != '0';
    } else if (c == '.' && !seen_point) {
      seen_point = true;
    } else {
      return std::nullopt;
    }
  }
  if (!any_digit) return std::nullopt;
  return non_zero;
}

}  // namespace orzu
