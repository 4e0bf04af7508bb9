/*
 * Splits the raw target first and decodes the pieces afterwards, so an escaped "%26", "%3D" or
 * "%3F" ends up as data and not as a separator. parse_request_target cuts at the first '?',
 * decodes the path, then takes pairs off the front of the query. Both sides of a pair go through
 * percent_decode, and one bad escape gives up the whole target.
 */
#include "front/http/request_target.h"

namespace orzu::http {
namespace {

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

const QueryParameter* RequestTarget::find(std::string_view name) const {
  for (const QueryParameter& parameter : parameters) {
    if (parameter.name == name) return &parameter;
  }
  return nullptr;
}

std::optional<std::string> percent_decode(std::string_view text, bool plus_is_space) {
  std::string decoded;
  decoded.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '%') {
      // Both digits must lie inside the text: for "%4", i is 0 and the size 2, so 0 + 2 >= 2
      // refuses it before text[2] is read.
      if (i + 2 >= text.size()) return std::nullopt;
      const int high = hex_digit(text[i + 1]);
      const int low = hex_digit(text[i + 2]);
      if (high < 0 || low < 0) return std::nullopt;
      // "%C4" gives 12 * 16 + 4 = 196, one byte of a possibly longer UTF-8 sequence.
      decoded += static_cast<char>(high * 16 + low);
      i += 2;
    } else if (c == '+' && plus_is_space) {
      decoded += ' ';
    } else {
      decoded += c;
    }
  }
  return decoded;
}

std::optional<RequestTarget> parse_request_target(std::string_view target) {
  const std::size_t question = target.find('?');
  RequestTarget parsed;
  // Without a '?', question is npos and substr takes the whole target. A '+' in the path stays a
  // plus.
  std::optional<std::string> path = percent_decode(target.substr(0, question), false);
  if (!path) return std::nullopt;
  parsed.path = std::move(*path);
  if (question == std::string_view::npos) return parsed;

  std::string_view query = target.substr(question + 1);
  while (!query.empty()) {
    const std::size_t ampersand = query.find('&');
    const std::string_view pair = query.substr(0, ampersand);
    // The query must advance before the empty pair is skipped, or "&&" would loop forever.
    query = ampersand == std::string_view::npos ? std::string_view() : query.substr(ampersand + 1);
    if (pair.empty()) continue;
    const std::size_t equals = pair.find('=');
    std::optional<std::string> name = percent_decode(pair.substr(0, equals), true);
    std::optional<std::string> value = percent_decode(
        equals == std::string_view::npos ? std::string_view() : pair.substr(equals + 1), true);
    if (!name || !value) return std::nullopt;
    parsed.parameters.push_back({std::move(*name), std::move(*value)});
  }
  return parsed;
}

}  // namespace orzu::http
