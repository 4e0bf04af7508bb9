#include "requests/requests.h"

#include <cstring>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>

#include "engine/search_engine.h"
#include "text/query_filter.h"
#include "text/utf16.h"

namespace orzu {
namespace {

enum class InputFilter { apply, skip };
// Who writes a found answer's text: the request, into Answer::text, or the
// caller, from the definitions.
enum class TextComposition { in_answer, by_caller };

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

Answer run_search(DatabaseState& database, Arguments arguments, InputFilter filter,
                  TextComposition composition) {
  std::string text = variant_to_utf8(argument_at(arguments, kSearchTextPosition), "");
  if (text.empty()) return no_text_answer();
  if (!database.open_database()) return open_error_answer(database);

  SearchOptions options = read_search_options(arguments);
  const bool search_definitions = options.search_definitions;
  if (filter == InputFilter::apply) text = filter_query_text(text, search_definitions);
  if (text.empty()) return no_text_answer();

  Answer answer;
  {
    // The read transaction lasts as long as the engine reads; the answer is
    // written after it.
    const RequestConnection connection = database.connection_for_request();
    // The request has the connection to itself: its names' output forms
    // are those the connection keeps.
    SearchEngine engine(connection.get(), std::move(options),
                        OutputLabels::kept_by(connection.get()));
    answer.definitions = engine.run_query(text);
  }
  if (answer.definitions.empty()) {
    return message_answer(search_definitions ? kTextNotFoundMessage : kWordNotFoundMessage,
                          Outcome::nothing_found);
  }
  if (composition == TextComposition::in_answer) answer.text = compose_answer(answer.definitions);
  answer.outcome = Outcome::found;
  return answer;
}

// Each item's pieces in answer order, to `write` (text, LF, source name, LF, LF).
template <typename Write>
void for_each_answer_piece(const DefinitionResults& results, Write&& write) {
  for (const DefinitionResult& item : results) {
    write(std::string_view(item.text));
    write(std::string_view("\n"));
    write(std::string_view(item.source_name));
    write(std::string_view("\n\n"));
  }
}

// Reads one given position into its field with the reader of the field's
// kind.
void read_field(const SearchOptionField& field, const Argument& argument,
                const SearchOptions& defaults, SearchOptions& options) {
  std::visit(
      [&](auto member) {
        using Value = std::remove_reference_t<decltype(options.*member)>;
        if constexpr (std::is_same_v<Value, int32_t>) {
          options.*member = variant_to_int(&argument, defaults.*member);
        } else if constexpr (std::is_same_v<Value, bool>) {
          options.*member = variant_to_bool(&argument);
        } else {
          options.*member = variant_to_utf8(&argument, defaults.*member);
        }
      },
      field.member);
}

}  // namespace

Answer search_request(DatabaseState& database, Arguments arguments) {
  return run_search(database, arguments, InputFilter::apply, TextComposition::in_answer);
}

Answer unfiltered_search_request(DatabaseState& database, Arguments arguments) {
  return run_search(database, arguments, InputFilter::skip, TextComposition::in_answer);
}

Answer search_request_leaving_text(DatabaseState& database, Arguments arguments) {
  return run_search(database, arguments, InputFilter::apply, TextComposition::by_caller);
}

Answer unfiltered_search_request_leaving_text(DatabaseState& database, Arguments arguments) {
  return run_search(database, arguments, InputFilter::skip, TextComposition::by_caller);
}

SearchOptions read_search_options(Arguments arguments) {
  static const SearchOptions defaults;
  // A fresh record holds the defaults, which is what a position the call
  // does not reach reads as: only the given ones are read.
  SearchOptions options;
  for (const SearchOptionField& field : kSearchOptionFields) {
    if (const Argument* argument = argument_at(arguments, search_position(field))) {
      read_field(field, *argument, defaults, options);
    }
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
  Answer answer;
  {
    const RequestConnection connection = database.connection_for_request();
    SearchEngine engine(connection.get(), options);
    answer.sources = engine.list_sources();
  }
  answer.text = compose_source_list(answer.sources);
  answer.outcome = Outcome::found;
  return answer;
}

std::size_t composed_answer_size(const DefinitionResults& results) {
  std::size_t size = 0;
  for_each_answer_piece(results, [&size](std::string_view piece) { size += piece.size(); });
  return size;
}

std::string compose_answer(const DefinitionResults& results) {
  std::string answer;
  answer.reserve(composed_answer_size(results));
  for_each_answer_piece(results, [&answer](std::string_view piece) { answer += piece; });
  return answer;
}

char* compose_answer_into(const DefinitionResults& results, char* out) {
  for_each_answer_piece(results, [&out](std::string_view piece) {
    // An empty piece may have no storage behind it.
    if (!piece.empty()) std::memcpy(out, piece.data(), piece.size());
    out += piece.size();
  });
  return out;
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
