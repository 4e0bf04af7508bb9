#include "requests/requests.h"

#include "engine/search_engine.h"
#include "requests/utf16.h"
#include "text/query_filter.h"

namespace orzu {
namespace {

enum class InputFilter { apply, skip };

// The stored message up to its first NUL, as a NUL-terminated platform
// string would carry it.
std::string open_error_answer(const DatabaseState& database) {
  return utf16_to_utf8(up_to_first_nul(database.open_error()));
}

std::string run_search(DatabaseState& database, Arguments arguments, InputFilter filter) {
  std::string text = variant_to_utf8(argument_at(arguments, 0), "");
  if (text.empty()) return kEmptyTextMessage;
  if (!database.open_database()) return open_error_answer(database);

  const SearchOptions options = read_search_options(arguments);
  if (filter == InputFilter::apply) text = filter_query_text(text, options.search_definitions);
  if (text.empty()) return kEmptyTextMessage;

  SearchEngine engine(database.connection(), options);
  const DefinitionResults results = engine.run_query(text);
  if (results.empty()) {
    return options.search_definitions ? kTextNotFoundMessage : kWordNotFoundMessage;
  }
  return compose_answer(results);
}

}  // namespace

std::string search_request(DatabaseState& database, Arguments arguments) {
  return run_search(database, arguments, InputFilter::apply);
}

std::string unfiltered_search_request(DatabaseState& database, Arguments arguments) {
  return run_search(database, arguments, InputFilter::skip);
}

SearchOptions read_search_options(Arguments arguments) {
  const SearchOptions defaults;
  const auto at = [arguments](std::size_t position) { return argument_at(arguments, position); };
  SearchOptions options;
  options.source_id = variant_to_int(at(1), defaults.source_id);
  options.result_order = variant_to_utf8(at(2), defaults.result_order);
  options.accented_query_match = variant_to_utf8(at(3), defaults.accented_query_match);
  options.plain_query_match = variant_to_utf8(at(4), defaults.plain_query_match);
  options.similar_fallback = variant_to_bool(at(5));
  options.search_definitions = variant_to_bool(at(6));
  options.missing_words = variant_to_int(at(7), defaults.missing_words);
  options.alphabet = variant_to_utf8(at(8), defaults.alphabet);
  options.truncate_simple = variant_to_bool(at(9));
  options.truncate_wildcards = variant_to_bool(at(10));
  options.truncate_regex = variant_to_bool(at(11));
  options.truncate_similar = variant_to_bool(at(12));
  options.truncate_fulltext = variant_to_bool(at(13));
  options.truncate_length = variant_to_int(at(14), defaults.truncate_length);
  options.diacritic_form = variant_to_utf8(at(15), defaults.diacritic_form);
  options.source_label = variant_to_utf8(at(16), defaults.source_label);
  options.abbreviations = variant_to_utf8(at(17), defaults.abbreviations);
  options.max_results = variant_to_int(at(18), defaults.max_results);
  return options;
}

std::string dictionary_list_request(DatabaseState& database, Arguments arguments) {
  if (!database.open_database()) return open_error_answer(database);
  const SearchOptions defaults;
  SearchOptions options;
  options.alphabet = variant_to_utf8(argument_at(arguments, 0), defaults.alphabet);
  options.diacritic_form = variant_to_utf8(argument_at(arguments, 1), defaults.diacritic_form);
  SearchEngine engine(database.connection(), options);
  return compose_source_list(engine.list_sources());
}

std::string compose_answer(const DefinitionResults& results) {
  std::string answer;
  for (const DefinitionResult& item : results) {
    answer += item.text;
    answer += '\n';
    answer += item.source_name;
    answer += "\n\n";
  }
  return answer;
}

std::string compose_source_list(const std::vector<SourceInfo>& sources) {
  std::string answer;
  for (const SourceInfo& source : sources) {
    answer += std::to_string(source.id);
    answer += ", ";
    answer += source.shortname;
    answer += ", ";
    answer += source.name;
    answer += '\n';
  }
  return answer;
}

}  // namespace orzu
