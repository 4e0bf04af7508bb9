#include "engine/search_engine.h"

#include <utility>

namespace orzu {

// The constructor never touches the database: the connection may not even
// hold the tables a later operation needs.
SearchEngine::SearchEngine(sqlite3* connection, SearchOptions options, OutputLabels* labels)
    : connection_(connection), options_(std::move(options)), labels_(labels) {
  if (labels_ == nullptr) labels_ = &own_labels_.emplace();
  normalize_options(options_);
  accented_query_match_ = decoded<QueryMatch>(options_.accented_query_match, kQueryMatchWords);
  plain_query_match_ = decoded<QueryMatch>(options_.plain_query_match, kQueryMatchWords);
  result_order_ = decoded<ResultOrder>(options_.result_order, kResultOrderWords);
  source_label_ = decoded<SourceLabel>(options_.source_label, kSourceLabelWords);
  abbreviations_ = decoded<AbbreviationMode>(options_.abbreviations, kAbbreviationWords);
  diacritic_form_ = decoded<DiacriticForm>(options_.diacritic_form, kDiacriticFormWords);
  alphabet_ = decoded<OutputAlphabet>(options_.alphabet, kAlphabetWords);
}

}  // namespace orzu
