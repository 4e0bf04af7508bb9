#include "engine/search_options.h"

#include <initializer_list>
#include <string_view>

namespace orzu {
namespace {

// Keeps the word when it is one of the accepted ones, byte for byte;
// otherwise puts the field's default in its place.
void keep_accepted(std::string& word, std::initializer_list<std::string_view> accepted,
                   std::string_view fallback) {
  for (std::string_view candidate : accepted) {
    if (word == candidate) return;
  }
  word.assign(fallback);
}

}  // namespace

void normalize_options(SearchOptions& options) {
  keep_accepted(options.result_order, {"exact_match", "dictionary"}, "exact_match");
  keep_accepted(options.accented_query_match, {"original", "original_all", "all"}, "original_all");
  keep_accepted(options.plain_query_match, {"original", "original_all", "all"}, "all");
  keep_accepted(options.alphabet, {"all", "ro", "en"}, "all");
  keep_accepted(options.diacritic_form, {"sedila", "comma"}, "sedila");
  keep_accepted(options.abbreviations, {"original", "expanded", "none"}, "none");
  keep_accepted(options.source_label, {"name", "shortname"}, "name");
  if (options.truncate_length <= 0) options.truncate_length = 140;
  if (options.source_id < 0) options.source_id = 0;
  if (options.max_results < 0) options.max_results = 0;
}

}  // namespace orzu
