// RequestTarget: the path and the query parameters of an HTTP request
// target ("/api/search?q=cas%C4%83&similar=1"), decoded.
//
// The path is everything before the first '?', percent-decoded. The query
// is split on '&' into NAME=VALUE pairs (a pair without '=' has an empty
// value, an empty pair is skipped); '+' means a space, as HTML forms send it,
// and %XX a byte. Decoded bytes are kept as they are: a value may hold bytes
// that are not UTF-8, or NUL, and the component reads such texts leniently.
//
// Bad input: a '%' not followed by two hexadecimal digits makes the target
// unreadable (parse_request_target gives nullopt). Nothing here knows which
// parameters exist; repeated names are kept, in order, for the caller to
// refuse. Pure functions.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orzu::http {

struct QueryParameter {
  std::string name;
  std::string value;
};

struct RequestTarget {
  std::string path;
  std::vector<QueryParameter> parameters;  // in the order of the query

  // The first parameter named name, or nullptr.
  const QueryParameter* find(std::string_view name) const;
};

std::optional<RequestTarget> parse_request_target(std::string_view target);

// %XX-decoding; with plus_is_space, '+' becomes ' '. nullopt for a bad '%'.
std::optional<std::string> percent_decode(std::string_view text, bool plus_is_space);

}  // namespace orzu::http
