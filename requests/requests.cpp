#include "requests/requests.h"

#include <type_traits>
#include <utility>
#include <variant>

#include "engine/search_engine.h"
#include "text/query_filter.h"
#include "text/utf16.h"

namespace orzu {
namespace {

enum class InputFilter { apply, skip };

// A message: an answer without items.
Answer message_answer(std::string text, Outcome outcome) {
  Answer answer;
  answer.text = std::move(text);
  answer.outcome = outcome;
  return answer;
}

// The stored message up to its first NUL, as a NUL-terminated platform
// string would carry it.
Answer open_error_answer(const DatabaseState& database) {
  return message_answer(utf16_to_utf8(up_to_first_nul(database.open_error())),
                        Outcome::database_unavailable);
}

Answer no_text_answer() { return message_answer(kEmptyTextMessage, Outcome::no_text); }

Answer run_search(DatabaseState& database, Arguments arguments, InputFilter filter) {
  std::string text = variant_to_utf8(argument_at(arguments, kSearchTextPosition), "");
  if (text.empty()) return no_text_answer();
  if (!database.open_database()) return open_error_answer(database);

  const SearchOptions options = read_search_options(arguments);
  if (filter == InputFilter::apply) text = filter_query_text(text, options.search_definitions);
  if (text.empty()) return no_text_answer();

  SearchEngine engine(database.connection(), options);
  Answer answer;
  answer.definitions = engine.run_query(text);
  if (answer.definitions.empty()) {
    return message_answer(options.search_definitions ? kTextNotFoundMessage : kWordNotFoundMessage,
                          Outcome::nothing_found);
  }
  answer.text = compose_answer(answer.definitions);
  answer.outcome = Outcome::found;
  return answer;
}

// Reads one position into its field with the reader of the field's kind.
void read_field(const SearchOptionField& field, const Argument* argument,
                const SearchOptions& defaults, SearchOptions& options) {
  std::visit(
      [&](auto member) {
        using Value = std::remove_reference_t<decltype(options.*member)>;
        if constexpr (std::is_same_v<Value, int32_t>) {
          options.*member = variant_to_int(argument, defaults.*member);
        } else if constexpr (std::is_same_v<Value, bool>) {
          options.*member = variant_to_bool(argument);
        } else {
          options.*member = variant_to_utf8(argument, defaults.*member);
        }
      },
      field.member);
}

}  // namespace

Answer search_request(DatabaseState& database, Arguments arguments) {
  return run_search(database, arguments, InputFilter::apply);
}

Answer unfiltered_search_request(DatabaseState& database, Arguments arguments) {
  return run_search(database, arguments, InputFilter::skip);
}

SearchOptions read_search_options(Arguments arguments) {
  const SearchOptions defaults;
  SearchOptions options;
  for (const SearchOptionField& field : kSearchOptionFields) {
    read_field(field, argument_at(arguments, search_position(field)), defaults, options);
  }
  return options;
}

Answer dictionary_list_request(DatabaseState& database, Arguments arguments) {
  if (!database.open_database()) return open_error_answer(database);
  const SearchOptions defaults;
  SearchOptions options;
  options.alphabet =
      variant_to_utf8(argument_at(arguments, kDictionaryListAlphabetPosition), defaults.alphabet);
  options.diacritic_form = variant_to_utf8(
      argument_at(arguments, kDictionaryListDiacriticFormPosition), defaults.diacritic_form);
  SearchEngine engine(database.connection(), options);
  Answer answer;
  answer.sources = engine.list_sources();
  answer.text = compose_source_list(answer.sources);
  answer.outcome = Outcome::found;
  return answer;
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
