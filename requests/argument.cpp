#include "requests/argument.h"

#include <charconv>
#include <variant>

#include "text/ascii.h"

namespace orzu {
namespace {

// One reading for each alternative of Argument::Value.
template <typename... Readings>
struct Reader : Readings... {
  using Readings::operator()...;
};
template <typename... Readings>
Reader(Readings...) -> Reader<Readings...>;

}  // namespace

const std::string& Argument::text_value() const {
  static const std::string kNoText;
  const std::string* text = std::get_if<std::string>(&value_);
  return text != nullptr ? *text : kNoText;
}

const Argument* argument_at(Arguments arguments, std::size_t position) {
  return position < arguments.size() ? &arguments[position] : nullptr;
}

std::string variant_to_utf8(const Argument* argument, std::string_view default_text) {
  if (argument == nullptr) return std::string(default_text);
  return std::visit(Reader{
                        [&](std::monostate) { return std::string(default_text); },
                        [](int32_t value) { return std::to_string(value); },
                        [](bool value) { return std::string(value ? "-1" : "0"); },
                        [](const std::string& value) { return value; },
                        [&](const ConvertedValue& value) {
                          return value.text ? *value.text : std::string(default_text);
                        },
                    },
                    argument->value());
}

int32_t variant_to_int(const Argument* argument, int32_t default_value) {
  if (argument == nullptr) return default_value;
  return std::visit(
      Reader{
          [&](std::monostate) { return default_value; },
          [](int32_t value) { return value; },
          [](bool value) { return value ? int32_t{-1} : int32_t{0}; },
          [&](const std::string& value) {
            return parse_integer_text(value).value_or(default_value);
          },
          [&](const ConvertedValue& value) { return value.integer.value_or(default_value); },
      },
      argument->value());
}

bool variant_to_bool(const Argument* argument) {
  if (argument == nullptr) return false;
  return std::visit(
      Reader{
          [](std::monostate) { return false; },
          [](int32_t value) { return value != 0; },
          [](bool value) { return value; },
          [](const std::string& value) { return parse_boolean_text(value).value_or(false); },
          [](const ConvertedValue& value) { return value.boolean.value_or(false); },
      },
      argument->value());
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
