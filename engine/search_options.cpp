#include "engine/search_options.h"

namespace orzu {
namespace {

// Keeps an accepted word; puts the field's default in place of any other.
void keep_accepted(std::string& word, std::span<const std::string_view> accepted,
                   const std::string& fallback) {
  for (std::string_view candidate : accepted) {
    if (word == candidate) return;
  }
  word = fallback;
}

}  // namespace

void normalize_options(SearchOptions& options) {
  static const SearchOptions defaults;
  for (const SearchOptionField& field : kSearchOptionFields) {
    if (const auto* word = std::get_if<std::string SearchOptions::*>(&field.member)) {
      keep_accepted(options.*(*word), field.accepted_words, defaults.*(*word));
    }
  }
  if (options.truncate_length <= 0) options.truncate_length = defaults.truncate_length;
  if (options.source_id < 0) options.source_id = 0;
  if (options.max_results < 0) options.max_results = 0;
}

const SearchOptionField* search_option_field(std::string_view name) {
  for (const SearchOptionField& field : kSearchOptionFields) {
    if (field.name == name) return &field;
  }
  return nullptr;
}

}  // namespace orzu
