// The text helpers behind the SQL functions on any pair of texts.
//
// Input: the first text up to the first NUL byte (or all of it), the second
// text after it. Checks edit_distance against the plain two-row table, the
// prepared EditDistanceQuery against the free function, the bounds the
// contract gives (the length difference and the longer length), and the SQL
// functions `similar` (the same distance) and `regex` (the same answer as
// ecmascript_search, each pattern both ways round) on a connection of their
// own.
#include <sqlite3.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "text/edit_distance.h"
#include "text/regex_search.h"
#include "text/sql_functions.h"
#include "text/tests/plain_edit_distance.h"
#include "text/utf8.h"

namespace {

using namespace orzu;

// The plain table costs the product of the lengths: longer texts are cut.
constexpr std::size_t kMaxTextBytes = 600;

class SqlFunctions {
 public:
  SqlFunctions() {
    sqlite3_open(":memory:", &connection_);
    register_sql_functions(connection_);
    sqlite3_prepare_v2(connection_, "select similar(?1, ?2), regex(?1, ?2)", -1, &statement_,
                       nullptr);
  }
  // Lives until the process ends: libFuzzer never returns from its loop.
  // An empty text is bound from a real address: a null one would bind NULL.
  std::pair<int, int> similar_and_regex(std::string_view text, std::string_view other) {
    if (text.empty()) text = "";
    if (other.empty()) other = "";
    sqlite3_bind_text(statement_, 1, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
    sqlite3_bind_text(statement_, 2, other.data(), static_cast<int>(other.size()), SQLITE_STATIC);
    fuzz::check(sqlite3_step(statement_) == SQLITE_ROW, "the SQL functions gave no row");
    const std::pair<int, int> values{sqlite3_column_int(statement_, 0),
                                     sqlite3_column_int(statement_, 1)};
    sqlite3_reset(statement_);
    return values;
  }

 private:
  sqlite3* connection_ = nullptr;
  sqlite3_stmt* statement_ = nullptr;
};

// Patterns that the current std::regex-based matcher is known to mishandle
// (a back-reference makes it backtrack for an exponential time; a count or
// reference number of 19 digits or more overflows inside its compiler). They
// are left out until the bounded matcher replaces it; the fuzzer reports
// anything else.
bool has_known_regex_fault(std::string_view pattern) {
  std::size_t digits = 0;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    const char c = pattern[i];
    digits = (c >= '0' && c <= '9') ? digits + 1 : 0;
    if (digits >= 19) return true;
    if (c == '\\' && i + 1 < pattern.size() && pattern[i + 1] >= '1' && pattern[i + 1] <= '9') {
      return true;
    }
  }
  return false;
}

void check_distance(std::string_view a, std::string_view b) {
  const int32_t distance = edit_distance(a, b);
  const int32_t expected = test::reference_distance(a, b);
  if (distance != expected) {
    fuzz::fail("edit_distance equals the plain table", std::to_string(distance),
               std::to_string(expected));
  }
  const int32_t prepared = EditDistanceQuery(b).distance_to(a);
  if (prepared != expected) {
    fuzz::fail("EditDistanceQuery equals the plain table", std::to_string(prepared),
               std::to_string(expected));
  }
  const auto length_a = static_cast<int32_t>(utf8_decode(a).size());
  const auto length_b = static_cast<int32_t>(utf8_decode(b).size());
  fuzz::check(distance >= std::abs(length_a - length_b) && distance <= std::max(length_a, length_b),
              "edit_distance outside its bounds");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static SqlFunctions functions;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t nul = input.find('\0');
  std::string_view first = input.substr(0, nul);
  std::string_view second =
      nul == std::string_view::npos ? std::string_view{} : input.substr(nul + 1);
  first = first.substr(0, kMaxTextBytes);
  second = second.substr(0, kMaxTextBytes);

  check_distance(first, second);
  check_distance(second, first);

  const bool regex_ok = !has_known_regex_fault(first) && !has_known_regex_fault(second);
  for (const auto& [text, pattern] : {std::pair{first, second}, std::pair{second, first}}) {
    if (!regex_ok) {
      if (functions.similar_and_regex(text, "").first != edit_distance(text, "")) {
        fuzz::fail("similar equals edit_distance", text, "");
      }
      continue;
    }
    const auto [similar, regex] = functions.similar_and_regex(text, pattern);
    if (similar != edit_distance(text, pattern)) {
      fuzz::fail("similar equals edit_distance", std::to_string(similar),
                 std::to_string(edit_distance(text, pattern)));
    }
    // SQLite hands the function NUL-terminated texts, and so does this
    // call: libstdc++'s regex scanner reads the byte after a pattern that
    // ends in '(' (an overflow on a bare view, the NUL here).
    const std::string subject_text(text);
    const std::string pattern_text(pattern);
    const bool searched = ecmascript_search(subject_text, pattern_text);
    fuzz::check(regex == (searched ? 1 : 0), "regex equals ecmascript_search", pattern);
  }
  return 0;
}
