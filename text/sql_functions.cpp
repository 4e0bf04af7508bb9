#include "text/sql_functions.h"

#include <sqlite3.h>

#include <algorithm>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "text/edit_distance.h"
#include "text/regex/regex_matcher.h"
#include "text/regex/regex_program.h"
#include "text/regex/regex_search.h"

namespace orzu {
namespace {

constexpr int kSimilarOfNull = 999;

// The bytes of a value in its text form (numbers as their decimal text).
std::string_view value_text(sqlite3_value* value) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
  if (text == nullptr) return {};
  return {text, static_cast<std::size_t>(sqlite3_value_bytes(value))};
}

bool has_null_argument(int argc, sqlite3_value** argv) {
  return argc != 2 || sqlite3_value_type(argv[0]) == SQLITE_NULL ||
         sqlite3_value_type(argv[1]) == SQLITE_NULL;
}

// The pattern of a scan is the same bound parameter on every row: it is
// compiled once, and the steps of all rows are counted against one budget,
// kept with the program as the argument's auxiliary data for as long as the
// statement runs (SQLite drops it when the statement ends or is reset).
struct RegexScan {
  explicit RegexScan(std::string_view pattern_text, uint64_t steps)
      : pattern(pattern_text), program(RegexProgram::compile(pattern_text)), budget(steps) {}

  std::string pattern;
  RegexProgram program;
  RegexMatcher matcher;
  RegexStepBudget budget;
};

void destroy_regex_scan(void* scan) { delete static_cast<RegexScan*>(scan); }

// The request limit in force on this thread, if any.
thread_local RegexRequestLimit* active_request_limit = nullptr;

void spend_request_steps(uint64_t steps) {
  if (active_request_limit != nullptr) active_request_limit->spend(steps);
}

// Searches with the scan's budget and charges what it spent to the request.
RegexOutcome search_and_charge(RegexScan& scan, std::string_view subject) {
  const uint64_t before = scan.budget.left();
  const RegexOutcome outcome = scan.matcher.search(scan.program, subject, scan.budget);
  spend_request_steps(before - scan.budget.left());
  return outcome;
}

RegexOutcome regex_outcome(sqlite3_context* context, std::string_view subject,
                           std::string_view pattern) {
  auto* kept = static_cast<RegexScan*>(sqlite3_get_auxdata(context, 1));
  if (kept != nullptr && kept->pattern == pattern) return search_and_charge(*kept, subject);
  // A pattern that changes from row to row goes on spending the same budget.
  uint64_t steps = kept != nullptr ? kept->budget.left()
                                   : *static_cast<const uint64_t*>(sqlite3_user_data(context));
  if (active_request_limit != nullptr) steps = std::min(steps, active_request_limit->left());
  auto scan = std::make_unique<RegexScan>(pattern, steps);
  const RegexOutcome outcome = search_and_charge(*scan, subject);
  // SQLite may destroy the data at once (out of memory), so it is not used
  // after this call.
  sqlite3_set_auxdata(context, 1, scan.release(), destroy_regex_scan);
  return outcome;
}

void regex_function(sqlite3_context* context, int argc, sqlite3_value** argv) {
  if (has_null_argument(argc, argv)) {
    sqlite3_result_int(context, 0);
    return;
  }
  try {
    switch (regex_outcome(context, value_text(argv[0]), value_text(argv[1]))) {
      case RegexOutcome::kMatch:
        sqlite3_result_int(context, 1);
        break;
      case RegexOutcome::kNoMatch:
        sqlite3_result_int(context, 0);
        break;
      case RegexOutcome::kAbandoned:
        sqlite3_result_error(context, "regex: the pattern needs more work than allowed", -1);
        sqlite3_result_error_code(context, kRegexAbandoned);
        break;
    }
  } catch (const std::exception&) {
    // Only memory can run out here; no exception may cross SQLite's frames.
    sqlite3_result_error_nomem(context);
  }
}

void destroy_query(void* query) { delete static_cast<EditDistanceQuery*>(query); }

// The text form of an argument, or nothing for SQL NULL. The text is asked
// for first: only a missing text needs the type, to tell NULL from a value
// that has no text (an empty blob), which measures as the empty text.
std::optional<std::string_view> text_unless_null(sqlite3_value* value) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
  if (text == nullptr) {
    if (sqlite3_value_type(value) == SQLITE_NULL) return std::nullopt;
    return std::string_view{};
  }
  return std::string_view{text, static_cast<std::size_t>(sqlite3_value_bytes(value))};
}

// Runs on every row of the approximate scan. The second argument is the
// statement's bound query, the same on every row: its prepared form is kept
// as the argument's auxiliary data. SQLite keeps that data only while the
// argument stays what it was when the data was set (a constant argument,
// until the statement is reset), and drops it after the call for an argument
// that may change from row to row; so kept data stands for the argument, and
// the argument is not read again (it was not NULL then, and is not now).
void similar_function(sqlite3_context* context, int argc, sqlite3_value** argv) {
  if (argc != 2) {
    sqlite3_result_int(context, kSimilarOfNull);
    return;
  }
  const std::optional<std::string_view> text = text_unless_null(argv[0]);
  const auto* kept = static_cast<const EditDistanceQuery*>(sqlite3_get_auxdata(context, 1));
  if (kept != nullptr) {
    sqlite3_result_int(context, text ? kept->distance_to(*text) : kSimilarOfNull);
    return;
  }
  const std::optional<std::string_view> query = text_unless_null(argv[1]);
  if (!text || !query) {
    sqlite3_result_int(context, kSimilarOfNull);
    return;
  }
  try {
    auto prepared = std::make_unique<EditDistanceQuery>(*query);
    sqlite3_result_int(context, prepared->distance_to(*text));
    // SQLite may destroy the data at once (out of memory), so it is not used
    // after this call.
    sqlite3_set_auxdata(context, 1, prepared.release(), destroy_query);
  } catch (const std::exception&) {
    // Only memory can run out here; no exception may cross SQLite's frames.
    sqlite3_result_error_nomem(context);
  }
}

void destroy_budget(void* steps) { delete static_cast<uint64_t*>(steps); }

}  // namespace

RegexRequestLimit::RegexRequestLimit(uint64_t steps) : left_(steps), outer_(active_request_limit) {
  active_request_limit = this;
}

RegexRequestLimit::~RegexRequestLimit() { active_request_limit = outer_; }

void register_sql_functions(sqlite3* connection, uint64_t regex_step_budget) {
  // On failure SQLite destroys the budget itself.
  sqlite3_create_function_v2(connection, "regex", 2, SQLITE_UTF8, new uint64_t(regex_step_budget),
                             regex_function, nullptr, nullptr, destroy_budget);
  sqlite3_create_function(connection, "similar", 2, SQLITE_UTF8, nullptr, similar_function, nullptr,
                          nullptr);
}

}  // namespace orzu
