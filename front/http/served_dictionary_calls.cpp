/*
 * Carries a call from positions to the shared dictionary and back. arguments_of turns the
 * positions into the component's arguments, run passes them with a request function to the
 * dictionary, and reply_of copies the answer into a cli::Reply. The public methods only choose the
 * request function. search_positions_of works apart from them and lays out options as positions.
 */
#include "front/http/served_dictionary_calls.h"

#include <exception>
#include <type_traits>

#include <velmoraorzu/velmoraorzu.h>
#include "requests/argument_positions.h"
#include "requests/requests.h"

namespace orzu::http {
namespace {

// Gives one argument for each position, in the same order. A position without a number, flag or
// text becomes an absent argument instead of being dropped, which would shift those after it.
std::vector<Argument> arguments_of(const std::vector<cli::PositionValue>& positions) {
  std::vector<Argument> arguments;
  arguments.reserve(positions.size());
  for (const cli::PositionValue& value : positions) {
    // get_if asks which type is held and converts nothing, so a true flag does not turn into the
    // integer 1.
    if (const auto* number = std::get_if<int32_t>(&value)) {
      arguments.push_back(Argument::integer(*number));
    } else if (const auto* flag = std::get_if<bool>(&value)) {
      arguments.push_back(Argument::boolean(*flag));
    } else if (const auto* text = std::get_if<std::string>(&value)) {
      arguments.push_back(Argument::text(*text));
    } else {
      arguments.push_back(Argument::absent());
    }
  }
  return arguments;
}

// The component's outcome numbers are the requests' outcomes in order.
static_assert(VELMORAORZU_OUTCOME_FOUND == static_cast<int>(Outcome::found) &&
              VELMORAORZU_OUTCOME_DATABASE_UNAVAILABLE ==
                  static_cast<int>(Outcome::database_unavailable));

// The cast of the outcome relies on the assertion above. Definitions and sources keep the answer's
// order.
cli::Reply reply_of(const Answer& answer) {
  cli::Reply reply;
  reply.outcome = static_cast<int32_t>(answer.outcome);
  reply.text = answer.text;
  for (const DefinitionResult& definition : answer.definitions) {
    reply.definitions.push_back(
        {definition.text, definition.source_id, definition.source_name, definition.user});
  }
  for (const SourceInfo& source : answer.sources) {
    reply.dictionaries.push_back({source.id, source.shortname, source.name});
  }
  return reply;
}

cli::Reply run(serve::Dictionary& dictionary, Answer (*request)(DatabaseState&, Arguments),
               const std::vector<cli::PositionValue>& positions) {
  // The conversions are inside the try as well, so running out of memory there also ends as a
  // failed reply.
  try {
    const std::vector<Argument> arguments = arguments_of(positions);
    return reply_of(dictionary.call(request, arguments));
  } catch (const std::exception&) {
    // A fresh reply carries the fixed description; the exception's own message is not passed on.
    cli::Reply failed;
    failed.status = VELMORAORZU_DISP_E_EXCEPTION;
    failed.error_description = VELMORAORZU_EXCEPTION_DESCRIPTION;
    return failed;
  }
}

}  // namespace

cli::Reply ServedDictionaryCalls::search(const std::vector<cli::PositionValue>& positions,
                                         bool raw) const {
  return run(dictionary_, raw ? unfiltered_search_request : search_request, positions);
}

cli::Reply ServedDictionaryCalls::list_dictionaries(
    const std::vector<cli::PositionValue>& positions) const {
  return run(dictionary_, dictionary_list_request, positions);
}

std::vector<cli::PositionValue> search_positions_of(const SearchOptions& options) {
  std::vector<cli::PositionValue> positions(kSearchPositions);
  for (const SearchOptionField& field : kSearchOptionFields) {
    // The fields have different types, so the visitor is generic, and the type of the option
    // decides which alternative the position holds.
    std::visit([&](auto member) { positions[search_position(field)] = options.*member; },
               field.member);
  }
  return positions;
}

}  // namespace orzu::http
