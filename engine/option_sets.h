// The closed word sets of SearchOptions that the engine acts on, as enums:
// decoded once from the normalised words when an engine is made, so that
// inside the engine a misspelt choice does not compile. The words themselves
// stay in the options record and its table (engine/search_options.h), as
// callers give them.
//
//   QueryMatch   accented_query_match and plain_query_match;
//   ResultOrder  result_order;
//   SourceLabel  source_label, and the column of `source` it names;
//   DiacriticForm, OutputAlphabet (text/diacritic_variants.h) and
//   AbbreviationMode (text/definition_formatter.h), the text layer's own,
//                for diacritic_form, alphabet and abbreviations.
//
// Each enum lists its values in the order of its field's accepted words
// (kQueryMatchWords, ...): decoded() takes the word's place in that list.
// Pure functions; header-only.
#pragma once

#include <cstddef>
#include <string_view>

#include "engine/search_options.h"
#include "text/definition_formatter.h"
#include "text/diacritic_variants.h"

namespace orzu {

enum class QueryMatch { original, original_all, all };

enum class ResultOrder { exact_match, dictionary };

enum class SourceLabel { name, shortname };

// REQUIRES: word is one of `words` (normalize_options leaves only those);
// any other reads as the list's first.
template <typename Choice, std::size_t N>
constexpr Choice decoded(std::string_view word, const std::string_view (&words)[N]) {
  for (std::size_t k = 0; k < N; ++k) {
    if (words[k] == word) return static_cast<Choice>(k);
  }
  return static_cast<Choice>(0);
}

static_assert(decoded<QueryMatch>("original_all", kQueryMatchWords) == QueryMatch::original_all);
static_assert(decoded<QueryMatch>("all", kQueryMatchWords) == QueryMatch::all);
static_assert(decoded<ResultOrder>("dictionary", kResultOrderWords) == ResultOrder::dictionary);
static_assert(decoded<SourceLabel>("shortname", kSourceLabelWords) == SourceLabel::shortname);
static_assert(decoded<DiacriticForm>("sedila", kDiacriticFormWords) == DiacriticForm::cedilla);
static_assert(decoded<DiacriticForm>("comma", kDiacriticFormWords) == DiacriticForm::comma);
static_assert(decoded<OutputAlphabet>("ro", kAlphabetWords) == OutputAlphabet::romanian);
static_assert(decoded<OutputAlphabet>("en", kAlphabetWords) == OutputAlphabet::none);
static_assert(decoded<AbbreviationMode>("expanded", kAbbreviationWords) ==
              AbbreviationMode::expanded);
static_assert(decoded<AbbreviationMode>("none", kAbbreviationWords) == AbbreviationMode::none);

// The column of the dictionary schema's `source` table that names a source.
constexpr std::string_view source_label_column(SourceLabel label) {
  return label == SourceLabel::shortname ? "shortname" : "name";
}

}  // namespace orzu
