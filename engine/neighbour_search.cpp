// The approximate look-up of a short word through the neighbour table
// (tools/dictionary_builder/neighbour_table.h): the forms that share a
// neighbour key with the query are measured, and the lexemes of those within
// one edit are returned exactly as the scan statement would return them on
// this database.
//
// The scan's order is that of SQLite's plan for it, asked of SQLite itself
// (EXPLAIN QUERY PLAN) once per engine. Two plans are reproduced:
//   - "SCAN lexem USING INDEX lexem_by_lexem": the index on (lexem, id)
//     delivers the rows sorted by headword (bytes) and then identifier, and
//     DISTINCT keeps each pair once: the pairs come out in that order;
//   - "SCAN lexem" with a temporary b-tree for DISTINCT: the rows in rowid
//     order, each pair where it first appears.
// Under any other plan, or when the table is missing or marked stale, the
// caller scans.
#include <algorithm>
#include <cassert>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "database/statement.h"
#include "engine/search_engine.h"
#include "engine/similar_scan_statement.h"
#include "text/edit_distance.h"
#include "text/neighbour_keys.h"

namespace orzu {
namespace {

enum NeighbourState : int32_t {
  kUnusable = 0,
  kHeadwordIndexOrder = 1,
  kRowidOrder = 2,
};

// The plan's steps, as EXPLAIN QUERY PLAN describes them; empty when the
// statement does not compile.
std::vector<std::string> scan_plan(sqlite3* connection) {
  std::vector<std::string> details;
  try {
    StatementHandle plan =
        prepare_statement(connection, std::string("explain query plan ") + kSimilarScanStatement);
    while (plan.step_row()) details.push_back(plan.column_text(3));
  } catch (const std::runtime_error&) {
    details.clear();
  }
  return details;
}

// Whether lexem_by_lexem is the builder's index: the headword, then the
// identifier, both ascending in the binary collation.
bool headword_index_as_built(sqlite3* connection) {
  struct Column {
    std::string name;
    int32_t descending;
    std::string collation;
    bool operator==(const Column&) const = default;
  };
  std::vector<Column> keys;
  try {
    StatementHandle info = prepare_statement(connection, "pragma index_xinfo('lexem_by_lexem')");
    while (info.step_row()) {
      if (info.column_int(5) == 0) continue;  // the rowid, not a key column
      keys.push_back({info.column_text(2), info.column_int(3), info.column_text(4)});
    }
  } catch (const std::runtime_error&) {
    return false;
  }
  return keys == std::vector<Column>{{"lexem", 0, "BINARY"}, {"id", 0, "BINARY"}};
}

// The table is there and still matches lexem: its validity row is there
// (the triggers on lexem delete it), and what it was built against still
// holds (the schema version, which any schema change moves, such as one that
// drops the triggers; the largest rowid of lexem).
bool neighbour_table_valid(sqlite3* connection) {
  try {
    StatementHandle valid = prepare_statement(
        connection,
        "select 1 from lexem_neighbour_valid"
        " where schema_version = (select schema_version from pragma_schema_version)"
        " and lexem_max_rowid is (select max(rowid) from lexem)");
    return valid.step() == StatementHandle::Step::row;
  } catch (const std::runtime_error&) {
    return false;
  }
}

NeighbourState probe_neighbour_state(sqlite3* connection) {
  if (!neighbour_table_valid(connection)) return kUnusable;
  const std::vector<std::string> plan = scan_plan(connection);
  if (plan == std::vector<std::string>{"SCAN lexem USING INDEX lexem_by_lexem"} &&
      headword_index_as_built(connection)) {
    return kHeadwordIndexOrder;
  }
  if (plan == std::vector<std::string>{"SCAN lexem", "USE TEMP B-TREE FOR DISTINCT"}) {
    return kRowidOrder;
  }
  return kUnusable;
}

struct FormRow {
  int64_t rowid;
  int64_t id;
  std::string headword;
};

// The distinct forms within one edit of the folded text, from the rows of
// its keys; nothing when a step fails.
std::optional<std::vector<std::string>> near_forms(sqlite3* connection,
                                                   const std::string& folded_text) {
  const EditDistanceQuery query(folded_text);
  std::vector<std::string> forms;
  StatementHandle statement = prepare_statement(
      connection, "select inflection from lexem_neighbour where neighbour_key = ?");
  for (const std::string& key : neighbour_keys(folded_text)) {
    statement.reset();
    statement.bind_text(1, key);
    StatementHandle::Step step;
    while ((step = statement.step()) == StatementHandle::Step::row) {
      const std::string_view form = statement.column_view(0);
      if (query.distance_to(form) < 2) forms.emplace_back(form);
    }
    if (step == StatementHandle::Step::failed) return std::nullopt;
  }
  std::sort(forms.begin(), forms.end());
  forms.erase(std::unique(forms.begin(), forms.end()), forms.end());
  return forms;
}

std::optional<std::vector<FormRow>> rows_of_forms(sqlite3* connection,
                                                  const std::vector<std::string>& forms) {
  std::vector<FormRow> rows;
  StatementHandle statement =
      prepare_statement(connection, "select rowid, id, lexem from lexem where inflection = ?");
  for (const std::string& form : forms) {
    statement.reset();
    statement.bind_text(1, form);
    StatementHandle::Step step;
    while ((step = statement.step()) == StatementHandle::Step::row) {
      rows.push_back(
          {statement.column_int64(0), statement.column_int64(1), statement.column_text(2)});
    }
    if (step == StatementHandle::Step::failed) return std::nullopt;
  }
  return rows;
}

// The (id, headword) pairs of the rows, each once, in the scan's order.
void order_as_the_scan(std::vector<FormRow>& rows, NeighbourState order) {
  const auto same_pair = [](const FormRow& a, const FormRow& b) {
    return a.id == b.id && a.headword == b.headword;
  };
  if (order == kHeadwordIndexOrder) {
    std::sort(rows.begin(), rows.end(), [](const FormRow& a, const FormRow& b) {
      return std::tie(a.headword, a.id) < std::tie(b.headword, b.id);
    });
    rows.erase(std::unique(rows.begin(), rows.end(), same_pair), rows.end());
    return;
  }
  std::sort(rows.begin(), rows.end(),
            [](const FormRow& a, const FormRow& b) { return a.rowid < b.rowid; });
  std::set<std::pair<int64_t, std::string>> seen;
  std::vector<FormRow> first_of_each;
  for (FormRow& row : rows) {
    if (seen.emplace(row.id, row.headword).second) first_of_each.push_back(std::move(row));
  }
  rows = std::move(first_of_each);
}

}  // namespace

std::optional<LexemeMatches> SearchEngine::neighbour_search(const std::string& folded_text,
                                                            std::string_view query) {
  assert(folded_text.size() <= kNeighbourQueryMaxBytes);
  if (neighbour_state_ == -1) neighbour_state_ = probe_neighbour_state(connection_);
  if (neighbour_state_ == kUnusable) return std::nullopt;
  try {
    const std::optional<std::vector<std::string>> forms = near_forms(connection_, folded_text);
    if (!forms) return std::nullopt;
    std::optional<std::vector<FormRow>> rows = rows_of_forms(connection_, *forms);
    if (!rows) return std::nullopt;
    order_as_the_scan(*rows, static_cast<NeighbourState>(neighbour_state_));
    LexemeMatches matches;
    matches.reserve(rows->size());
    for (const FormRow& row : *rows) matches.push_back(LexemeMatch{row.id, std::string(query)});
    return matches;
  } catch (const std::runtime_error&) {
    // A statement that does not compile on this database: the scan answers.
    return std::nullopt;
  }
}

}  // namespace orzu
