#include "front/cli/component_object.h"

#include <cassert>
#include <cinttypes>
#include <cstdio>

#include "front/velmoraorzu_raw.h"

namespace orzu::cli {
namespace {

// C arguments borrowing the texts of the positions.
std::vector<velmoraorzu_argument> c_arguments(const std::vector<PositionValue>& positions) {
  std::vector<velmoraorzu_argument> arguments(positions.size());
  for (std::size_t i = 0; i < positions.size(); ++i) {
    velmoraorzu_argument& argument = arguments[i];
    argument.kind = VELMORAORZU_ARGUMENT_ABSENT;
    if (const auto* number = std::get_if<int32_t>(&positions[i])) {
      argument.kind = VELMORAORZU_ARGUMENT_INT32;
      argument.int32_value = *number;
    } else if (const auto* flag = std::get_if<bool>(&positions[i])) {
      argument.kind = VELMORAORZU_ARGUMENT_BOOL;
      argument.bool_value = *flag ? 1 : 0;
    } else if (const auto* text = std::get_if<std::string>(&positions[i])) {
      argument.kind = VELMORAORZU_ARGUMENT_TEXT_WITH_LENGTH;
      argument.text = text->data();
      argument.text_length = text->size();
    }
  }
  return arguments;
}

std::string item_text(const velmoraorzu_answer* answer, std::size_t index, int32_t field) {
  size_t length = 0;
  const char* text = velmoraorzu_answer_item_text(answer, index, field, &length);
  return text != nullptr ? std::string(text, length) : std::string();
}

int32_t item_number(const velmoraorzu_answer* answer, std::size_t index, int32_t field) {
  int32_t value = 0;
  velmoraorzu_answer_item_number(answer, index, field, &value);
  return value;
}

Reply read_answer(const velmoraorzu_answer* answer, Command command) {
  Reply reply;
  reply.outcome = velmoraorzu_answer_outcome(answer);
  size_t length = 0;
  const char* text = velmoraorzu_answer_text(answer, &length);
  reply.text.assign(text, length);
  const std::size_t count = velmoraorzu_answer_item_count(answer);
  for (std::size_t i = 0; i < count; ++i) {
    if (command == Command::search) {
      reply.definitions.push_back({item_text(answer, i, VELMORAORZU_ITEM_TEXT),
                                   item_number(answer, i, VELMORAORZU_ITEM_SOURCE_ID),
                                   item_text(answer, i, VELMORAORZU_ITEM_SOURCE_NAME),
                                   item_text(answer, i, VELMORAORZU_ITEM_USER)});
    } else {
      reply.dictionaries.push_back({item_number(answer, i, VELMORAORZU_ITEM_DICTIONARY_ID),
                                    item_text(answer, i, VELMORAORZU_ITEM_DICTIONARY_SHORT_NAME),
                                    item_text(answer, i, VELMORAORZU_ITEM_DICTIONARY_NAME)});
    }
  }
  return reply;
}

std::string description_of_failure(velmoraorzu_status status,
                                   const velmoraorzu_exception_info& exception) {
  if (status == VELMORAORZU_DISP_E_EXCEPTION) {
    return exception.description != nullptr ? exception.description
                                            : VELMORAORZU_EXCEPTION_DESCRIPTION;
  }
  char number[16];
  std::snprintf(number, sizeof number, "0x%08" PRIX32, static_cast<uint32_t>(status));
  return std::string("orzu: the component answered status ") + number;
}

// Runs call (a velmoraorzu_call-like function) and reads its answer.
template <typename Call>
Reply run_call(Command command, const std::vector<PositionValue>& positions, Call&& call) {
  const std::vector<velmoraorzu_argument> arguments = c_arguments(positions);
  velmoraorzu_answer* answer = nullptr;
  velmoraorzu_exception_info exception{};
  const velmoraorzu_status status =
      call(arguments.data(), static_cast<uint32_t>(arguments.size()), &answer, &exception);
  if (status != VELMORAORZU_S_OK) {
    Reply failed;
    failed.status = status;
    failed.error_description = description_of_failure(status, exception);
    return failed;
  }
  Reply reply = read_answer(answer, command);
  velmoraorzu_answer_free(answer);
  return reply;
}

}  // namespace

ComponentObject::ComponentObject(const std::optional<std::string>& database_path)
    : object_(database_path.has_value() ? velmoraorzu_create_with_database(database_path->c_str())
                                        : velmoraorzu_create()) {}

ComponentObject::~ComponentObject() { velmoraorzu_release(object_); }

Reply ComponentObject::search(const std::vector<PositionValue>& positions, bool raw) const {
  assert(created());
  return run_call(Command::search, positions,
                  [&](const velmoraorzu_argument* arguments, uint32_t count,
                      velmoraorzu_answer** answer, velmoraorzu_exception_info* exception) {
                    return raw ? velmoraorzu_call_search_raw(object_, arguments, count, answer,
                                                             exception)
                               : velmoraorzu_call(object_, VELMORAORZU_DISPID_SEARCH, arguments,
                                                  count, answer, exception);
                  });
}

Reply ComponentObject::list_dictionaries(const std::vector<PositionValue>& positions) const {
  assert(created());
  return run_call(Command::dictionaries, positions,
                  [&](const velmoraorzu_argument* arguments, uint32_t count,
                      velmoraorzu_answer** answer, velmoraorzu_exception_info* exception) {
                    return velmoraorzu_call(object_, VELMORAORZU_DISPID_GET_DICTIONARIES, arguments,
                                            count, answer, exception);
                  });
}

}  // namespace orzu::cli
