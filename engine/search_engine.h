// SearchEngine: binds the component object's open connection to the options
// of one request.
//
// Built per request (a `search` or `get_dictionaries` call) and destroyed when
// it ends. It borrows the connection (never closes it), owns its normalised
// copy of the options (the closed sets among them decoded once, at
// construction), the kind of search that ran, which the formatter reads,
// the request's abbreviation cache and the probe states of the trigram index
// and the neighbour table. The names it shows in the output form come from
// a store it is handed (engine/output_labels.h: the connection's, when the
// caller has the connection to itself), or else from one of its own. One engine is used by one
// thread; several engines may share one connection, which SQLite (serialized mode) makes safe.
// Database failures throw std::runtime_error (see database/statement.h); ordinary outcomes are
// empty lists.
//
// The operations are implemented one concern per file:
//   query_dispatcher.cpp     run_query
//   headword_lookup.cpp      find_headwords and the exact/wildcard/regex look-ups
//   approximate_lookup.cpp   lookup_similar
//   neighbour_search.cpp     lookup_similar of a short word through lexem_neighbour
//   definition_retrieval.cpp definitions_for_lexemes, definition_by_id
//   fulltext_search.cpp      search_definition_bodies
//   source_list.cpp          list_sources
//   output.cpp               format_definition, apply_output_diacritics, expand_abbreviation
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/headword_kind.h"
#include "engine/option_sets.h"
#include "engine/output_labels.h"
#include "engine/results.h"
#include "engine/search_options.h"

struct sqlite3;

namespace orzu {

// The search that ran: a headword search of one kind (the approximate one
// when the fallback ran), the search inside definitions, or none.
enum class SearchKind { none, simple, wildcards, regex, similar, fulltext };

class SearchEngine {
 public:
  // `labels`: where the output forms of the names are kept; nullptr for a
  // store of the engine's own. It must outlive the engine.
  SearchEngine(sqlite3* connection, SearchOptions options, OutputLabels* labels = nullptr);

  SearchEngine(const SearchEngine&) = delete;
  SearchEngine& operator=(const SearchEngine&) = delete;

  // The one entry for a search: normalises the text, recognises its form and
  // runs the matching search.
  DefinitionResults run_query(std::string_view text);

  // The lexemes a text names, by the query-match option of its letters.
  LexemeMatches find_headwords(std::string_view text, HeadwordKind kind);
  LexemeMatches lookup_similar(std::string_view text);

  DefinitionResults definitions_for_lexemes(const LexemeMatches& matches);
  // The empty record when no definition qualifies.
  DefinitionResult definition_by_id(int64_t definition_id);

  DefinitionResults search_definition_bodies(std::string_view text);

  // The dictionary sources, in identifier order, names in the output form.
  std::vector<SourceInfo> list_sources();

  // Markup to plain text in the output form (reads the flags and options).
  std::string format_definition(std::string_view body, int32_t source_id);
  std::string apply_output_diacritics(std::string text) const;
  // apply_output_diacritics of a source's or a user's name, each distinct
  // name converted once per store of labels. Valid until the next call.
  const std::string& output_label(std::string_view label);
  // The source's expansion of an abbreviation, or the abbreviation itself.
  std::string expand_abbreviation(std::string_view abbreviation, int32_t source_id);

  sqlite3* connection() const { return connection_; }
  const SearchOptions& options() const { return options_; }

  // The search run_query (or search_definition_bodies) ran, which decides
  // the truncation: none before one runs, and for a definition or headword
  // given by its number.
  bool regex_search() const { return search_kind_ == SearchKind::regex; }
  bool wildcard_search() const { return search_kind_ == SearchKind::wildcards; }
  bool simple_search() const { return search_kind_ == SearchKind::simple; }
  bool fulltext_search() const { return search_kind_ == SearchKind::fulltext; }

 private:
  LexemeMatches lookup_headwords(std::string_view text, FormColumn column, HeadwordKind kind);
  LexemeMatches lookup_exact(std::string_view text, FormColumn column);
  LexemeMatches lookup_wildcards(std::string_view text, FormColumn column);
  LexemeMatches lookup_regex(std::string_view pattern, FormColumn column);
  // Runs the trigram statement; nothing when it cannot be prepared or run.
  std::optional<LexemeMatches> trigram_search(const std::string& folded_text,
                                              std::string_view query);
  LexemeMatches similar_scan(const std::string& folded_text, std::string_view query);
  // What similar_scan would answer, found through the neighbour table;
  // nothing when the table or the scan's plan does not allow that.
  // REQUIRES: folded_text has at most kNeighbourQueryMaxBytes bytes.
  std::optional<LexemeMatches> neighbour_search(const std::string& folded_text,
                                                std::string_view query);

  sqlite3* connection_;
  SearchOptions options_;
  // The option words the look-ups read, decoded once.
  QueryMatch accented_query_match_ = QueryMatch::original_all;
  QueryMatch plain_query_match_ = QueryMatch::all;
  ResultOrder result_order_ = ResultOrder::exact_match;
  SourceLabel source_label_ = SourceLabel::name;
  // The option words the output reads, decoded once.
  AbbreviationMode abbreviations_ = AbbreviationMode::none;
  DiacriticForm diacritic_form_ = DiacriticForm::cedilla;
  OutputAlphabet alphabet_ = OutputAlphabet::all;
  // Set as each search starts: the formatter reads it while the definitions
  // are read.
  SearchKind search_kind_ = SearchKind::none;
  // Key: source id in decimal, byte 0x01, the abbreviation as written.
  std::unordered_map<std::string, std::string> abbreviation_cache_;
  // Made only when the engine is handed no store.
  std::optional<OutputLabels> own_labels_;
  OutputLabels* labels_;
  // -1 not yet probed, 0 lexem_trigram unusable, 1 usable.
  int32_t trigram_state_ = -1;
  // -1 not yet probed, 0 the neighbour table cannot stand in for the scan
  // (absent, stale, or a plan whose order it cannot reproduce), or the order
  // of the scan's plan that it reproduces.
  int32_t neighbour_state_ = -1;
};

}  // namespace orzu
