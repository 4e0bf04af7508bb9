// run_query: the one entry of a search. The explicit forms are tested in a
// fixed order, and the search kind is set before its search starts, because
// the formatter reads it while the definitions are read.
#include <string>

#include "engine/query_forms.h"
#include "engine/search_engine.h"
#include "text/sql_functions.h"

namespace orzu {

DefinitionResults SearchEngine::run_query(std::string_view text) {
  // However many pattern look-ups the query makes (a retry without
  // diacritics, one per slashed word of "def:"), their work has one bound.
  const RegexRequestLimit regex_limit;
  const std::string query = normalize_query(text);
  DefinitionResults results;

  if (const auto definition_id = match_definition_number(query)) {
    DefinitionResult item = definition_by_id(*definition_id);
    if (!item.text.empty() || !item.source_name.empty()) results.push_back(std::move(item));
    return results;
  }
  if (const auto rest = match_definition_text(query)) {
    search_kind_ = SearchKind::fulltext;
    return search_definition_bodies(*rest);
  }
  if (const auto lexeme_id = match_headword_number(query)) {
    return definitions_for_lexemes(LexemeMatches{LexemeMatch{*lexeme_id, std::string()}});
  }
  if (options_.search_definitions) {
    search_kind_ = SearchKind::fulltext;
    return search_definition_bodies(query);
  }
  if (const auto pattern = match_slashed_pattern(query)) {
    search_kind_ = SearchKind::regex;
    return definitions_for_lexemes(find_headwords(*pattern, HeadwordKind::regex));
  }
  if (has_wildcards(query)) {
    search_kind_ = SearchKind::wildcards;
    return definitions_for_lexemes(find_headwords(query, HeadwordKind::wildcards));
  }

  search_kind_ = SearchKind::simple;
  results = definitions_for_lexemes(find_headwords(query, HeadwordKind::simple));
  // The fallback decides on the definitions, not the headwords: headwords
  // whose definitions all fall outside source_id count as nothing found.
  if (results.empty() && options_.similar_fallback) {
    search_kind_ = SearchKind::similar;
    results = definitions_for_lexemes(find_headwords(query, HeadwordKind::similar));
  }
  return results;
}

}  // namespace orzu
