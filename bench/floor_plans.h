// FloorPlanner: the statements a request runs, found by following the
// search's own rules on the benchmark's database.
//
// For a query and the request's options the planner decides, as the search
// does, which look-ups run (the column, the retry without diacritics, the
// approximate fallback by trigram index or by scan, the word lists of the
// search inside definitions, the batches of definitions) and runs each
// statement once to learn what the next one needs (the lexemes found, the
// ranked definitions). The result is a StatementPlan whose steps are exactly
// those statements with exactly those parameters; stepping it bare is the
// request's floor.
//
// Two deliberate differences from the product's own work: the scan of the
// approximate look-up calls the no-op function `orzu_noop` in place of
// `similar` (its floor is the scan itself, whatever the distance costs), and
// nothing is formatted, ranked or joined. A short approximate look-up on a
// database with a valid neighbour table takes the table's statements (its
// probe, the scan's plan, the key look-ups and the rows of the forms within
// one edit), as the product does on a database whose scan uses the headword
// index.
//
// Options are the defaults of the search request except the two switches
// below. The planner borrows a connection with the product's SQL functions
// and `orzu_noop` registered (register_floor_functions). One thread.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "bench/statement_plan.h"

namespace orzu::bench {

struct PlannedRequest {
  StatementPlan plan;
  // Definitions the request answers with, to check the product against.
  std::size_t definitions = 0;
};

class FloorPlanner {
 public:
  explicit FloorPlanner(sqlite3* connection) : connection_(connection) {}

  // A `search` without search_definitions.
  PlannedRequest headword_search(std::string_view query, bool similar_fallback);
  // A `search` with search_definitions.
  PlannedRequest definition_text_search(std::string_view query);
  // `get_dictionaries`.
  PlannedRequest source_list();

 private:
  struct Lookup {
    std::vector<int64_t> lexeme_ids;
    std::string found_text;
  };

  Lookup exact_lookup(std::string_view text, std::string_view column, StatementPlan& plan);
  Lookup simple_headwords(std::string_view query, StatementPlan& plan);
  Lookup similar_headwords(std::string_view query, StatementPlan& plan, bool& probed);
  std::vector<int64_t> similar_lookup(std::string_view text, StatementPlan& plan, bool& probed);
  std::vector<int64_t> neighbour_lookup(const std::string& folded, StatementPlan& plan);
  bool has_neighbour_table();
  std::size_t definitions_for(const std::vector<int64_t>& lexeme_ids, StatementPlan& plan);

  // Runs one step now and returns its rows' first columns as integers,
  // keeping the texts of column `text_column` (if any) beside them.
  std::vector<int64_t> run_ids(const PlanStep& step);

  sqlite3* connection_;
  int neighbour_table_ = -1;  // not yet asked, 0 no, 1 yes
};

// Whether the database holds a neighbour table that is valid (see
// tools/dictionary_builder/neighbour_table.h).
bool has_valid_neighbour_table(sqlite3* connection);

// The product's functions (`regex`, `similar`) and the floor's `orzu_noop`,
// which takes two arguments and returns 2 without looking at them.
void register_floor_functions(sqlite3* connection);

// Opens the database as the product does: read-only, the same page cache and
// memory mapping, the same functions (and `orzu_noop`); no statement cache
// and no busy timeout. Throws when it cannot be opened.
sqlite3* open_like_product(const std::string& path);

}  // namespace orzu::bench
