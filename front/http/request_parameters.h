// The query parameters of the two API members, read into the argument
// positions of the component's members.
//
//   /api/search        q (the text, required) and the option words of
//                      `orzu search` without their dashes: source, order,
//                      accented-match, plain-match, similar, definitions,
//                      missing-words, alphabet, truncate (kinds, comma-
//                      separated), truncate-length, diacritics,
//                      source-label, abbreviations, max; raw only when the
//                      server allows it.
//   /api/dictionaries  alphabet, diacritics.
//
// Values are read as the command reads them: a word among the field's
// accepted words, a decimal whole number that fits 32 bits, a flag as 1,
// true, 0, false or nothing ("similar" alone is "similar=1"); source is a
// number or a dictionary's short name, which only the dictionary can turn
// into a number (left in source_name). Parameters not given keep the
// server's defaults (the positions passed in).
//
// Refused, with the parameter named: a name the member does not take, a
// name given twice, a value the parameter does not take, q missing, q
// longer than the limit (status 414, the rest 400). Pure functions.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "front/cli/command_line.h"
#include "front/http/request_target.h"

namespace orzu::http {

struct ParameterError {
  unsigned status = 400;
  std::string code;       // "unknown_parameter", "repeated_parameter", "bad_value", ...
  std::string parameter;  // the parameter's name as the request gave it
  std::string message;    // English, for the developer of the client
};

struct SearchCall {
  std::string query;
  std::vector<cli::PositionValue> positions;  // kSearchPositions of them
  std::optional<std::string> source_name;     // source given as a short name
  bool raw = false;
};

struct SearchParameterRules {
  bool allow_raw = false;
  std::size_t max_query_bytes = 1000;
};

std::variant<SearchCall, ParameterError> read_search_parameters(
    const RequestTarget& target, std::vector<cli::PositionValue> defaults,
    const SearchParameterRules& rules);

// The positions of get_dictionaries.
std::variant<std::vector<cli::PositionValue>, ParameterError> read_dictionary_parameters(
    const RequestTarget& target, std::vector<cli::PositionValue> defaults);

// A target that takes no parameters: the first one given, as an error.
std::optional<ParameterError> refuse_any_parameter(const RequestTarget& target);

}  // namespace orzu::http
