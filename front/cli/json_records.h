// The JSON objects of `orzu --json`, one per query (JSON Lines).
//
//   search:        {"query", "outcome", "items": [{"text", "source_id",
//                  "source_name", "user"}], "answer"}
//   dictionaries:  {"outcome", "items": [{"id", "shortname", "name"}],
//                  "answer"}
//   no answer:     {"query" (search; null for a line not read), "outcome":
//                  "internal_error" or "refused", "error"}
// "outcome" is one of outcome_name's words; "answer" is the component's
// exact text. Every text is written as JSON text: bytes that are not UTF-8
// become U+FFFD, NUL and other control characters are escaped, other
// characters are written as they are. A record is one line, ended by a line
// feed. Pure functions.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "front/cli/component_object.h"

namespace orzu::cli {

// "found", "nothing_found", "no_text", "database_unavailable".
std::string_view outcome_name(int32_t outcome);

// For a call that answered, or one that failed (reply.answered() false).
std::string search_record(const std::string& query, const Reply& reply);
std::string dictionaries_record(const Reply& reply);

// For a line that was not looked up: outcome "refused" with the reason.
std::string refused_record(const std::string& reason);

}  // namespace orzu::cli
