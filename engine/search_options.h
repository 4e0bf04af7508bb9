// SearchOptions: the 18 decoded options of one `search` call.
//
// A plain value record. A freshly made record holds exactly the defaults;
// the search request fills it from the call's arguments and hands the engine
// a copy, which the engine corrects with `normalize_options`. Option words are
// ASCII and compared byte for byte.
#pragma once

#include <cstdint>
#include <string>

namespace orzu {

struct SearchOptions {
  int32_t source_id = 0;
  std::string result_order = "exact_match";
  std::string accented_query_match = "original_all";
  std::string plain_query_match = "all";
  bool similar_fallback = false;
  bool search_definitions = false;
  int32_t missing_words = 0;
  std::string alphabet = "all";
  bool truncate_simple = false;
  bool truncate_wildcards = false;
  bool truncate_regex = false;
  bool truncate_similar = false;
  bool truncate_fulltext = false;
  int32_t truncate_length = 140;
  std::string diacritic_form = "sedila";
  std::string source_label = "name";
  std::string abbreviations = "none";
  int32_t max_results = 0;

  bool operator==(const SearchOptions&) const = default;
};

// Brings every field to an accepted value: unknown words become the field's
// default, out-of-range numbers their corrected value. Never fails.
void normalize_options(SearchOptions& options);

}  // namespace orzu
