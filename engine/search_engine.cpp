#include "engine/search_engine.h"

#include <utility>

namespace orzu {

// The constructor never touches the database: the connection may not even
// hold the tables a later operation needs.
SearchEngine::SearchEngine(sqlite3* connection, SearchOptions options)
    : connection_(connection), options_(std::move(options)) {
  normalize_options(options_);
  accented_query_match_ = query_match_of(options_.accented_query_match);
  plain_query_match_ = query_match_of(options_.plain_query_match);
  exact_match_order_ = options_.result_order == "exact_match";
}

}  // namespace orzu
