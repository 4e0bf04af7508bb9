// The C interface of libvelmoraorzu.so: a thin shell that decodes the C
// arguments, calls the requests layer and translates. The one place that
// turns an internal failure into a status is guarded_answer; no exception
// leaves an exported function.
#include <velmoraorzu/velmoraorzu.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "front/library_location.h"
#include "front/member_options.h"
#include "front/velmoraorzu_raw.h"
#include "requests/members.h"
#include "requests/requests.h"
#include "text/utf16.h"

struct velmoraorzu_object {
  explicit velmoraorzu_object(orzu::DatabasePathProvider path) : database(std::move(path)) {}

  std::atomic<uint32_t> references{1};
  orzu::DatabaseState database;
};

// Immutable once made: texts handed out point into it.
struct velmoraorzu_answer {
  orzu::Answer answer;
};

namespace {

// The public numbers are the member table's and the answer's.
static_assert(VELMORAORZU_DISPID_SEARCH == orzu::kSearchDispId &&
              VELMORAORZU_DISPID_GET_DICTIONARIES == orzu::kGetDictionariesDispId &&
              VELMORAORZU_DISPID_UNKNOWN == orzu::kUnknownDispId);
static_assert(VELMORAORZU_DISPATCH_METHOD == orzu::kDispatchMethod &&
              VELMORAORZU_DISPATCH_PROPERTYGET == orzu::kDispatchPropertyGet &&
              VELMORAORZU_DISPATCH_PROPERTYPUT == orzu::kDispatchPropertyPut);
static_assert(VELMORAORZU_OUTCOME_FOUND == static_cast<int>(orzu::Outcome::found) &&
              VELMORAORZU_OUTCOME_NOTHING_FOUND == static_cast<int>(orzu::Outcome::nothing_found) &&
              VELMORAORZU_OUTCOME_NO_TEXT == static_cast<int>(orzu::Outcome::no_text) &&
              VELMORAORZU_OUTCOME_DATABASE_UNAVAILABLE ==
                  static_cast<int>(orzu::Outcome::database_unavailable));

using MemberBody = orzu::Answer (*)(orzu::DatabaseState&, orzu::Arguments);

orzu::Argument to_argument(const velmoraorzu_argument& argument) {
  switch (argument.kind) {
    case VELMORAORZU_ARGUMENT_ABSENT:
      return orzu::Argument::absent();
    case VELMORAORZU_ARGUMENT_INT32:
      return orzu::Argument::integer(argument.int32_value);
    case VELMORAORZU_ARGUMENT_BOOL:
      return orzu::Argument::boolean(argument.bool_value != 0);
    case VELMORAORZU_ARGUMENT_TEXT:
      return orzu::Argument::text(argument.text != nullptr ? argument.text : "");
    case VELMORAORZU_ARGUMENT_TEXT_WITH_LENGTH:
      if (argument.text == nullptr) return orzu::Argument::text("");
      return orzu::Argument::text(std::string(argument.text, argument.text_length));
    default:
      return orzu::Argument::other({});  // converts to nothing: the default
  }
}

// Nothing past the member's last position is read, so a wrong count cannot
// make us read far.
std::vector<orzu::Argument> to_arguments(const velmoraorzu_argument* arguments, uint32_t count,
                                         std::size_t positions) {
  std::vector<orzu::Argument> converted;
  const std::size_t read = count < positions ? count : positions;
  converted.reserve(read);
  for (std::size_t i = 0; i < read; ++i) converted.push_back(to_argument(arguments[i]));
  return converted;
}

// A block the host frees with velmoraorzu_free_text: `size` bytes that
// `write` fills, and a NUL after them.
template <typename Write>
char* host_text(std::size_t size, Write&& write) {
  auto* block = static_cast<char*>(std::malloc(size + 1));
  if (block == nullptr) throw std::bad_alloc();
  write(block);
  block[size] = '\0';
  return block;
}

// A found search comes without its text (Member::run_leaving_text).
bool text_left_to_compose(const orzu::Answer& answer) {
  return answer.text.empty() && !answer.definitions.empty();
}

std::size_t host_answer_size(const orzu::Answer& answer) {
  return text_left_to_compose(answer) ? orzu::composed_answer_size(answer.definitions)
                                      : answer.text.size();
}

// The answer's text for the host. A text left to compose is composed here
// from the definitions straight into the host's block: a long answer is
// written once, not composed and then copied.
char* host_answer_text(const orzu::Answer& answer) {
  return host_text(host_answer_size(answer), [&answer](char* block) {
    if (text_left_to_compose(answer)) {
      orzu::compose_answer_into(answer.definitions, block);
    } else if (!answer.text.empty()) {
      std::memcpy(block, answer.text.data(), answer.text.size());
    }
  });
}

void fill_exception(velmoraorzu_exception_info* exception) {
  if (exception == nullptr) return;
  *exception = velmoraorzu_exception_info{};
  exception->wcode = 0;
  exception->scode = VELMORAORZU_E_FAIL;
  exception->source = VELMORAORZU_EXCEPTION_SOURCE;
  exception->description = VELMORAORZU_EXCEPTION_DESCRIPTION;
}

// Runs a member and hands its answer to deliver, which may allocate. Either
// failing is the member's internal failure.
template <typename Deliver>
velmoraorzu_status guarded_answer(MemberBody body, std::size_t positions,
                                  velmoraorzu_object* object, const velmoraorzu_argument* arguments,
                                  uint32_t argument_count, velmoraorzu_exception_info* exception,
                                  Deliver&& deliver) noexcept {
  try {
    const std::vector<orzu::Argument> converted =
        to_arguments(arguments, argument_count, positions);
    deliver(body(object->database, converted));
    return VELMORAORZU_S_OK;
  } catch (...) {
    // The text of the failure is not passed on: hosts get the fixed texts.
    fill_exception(exception);
    return VELMORAORZU_DISP_E_EXCEPTION;
  }
}

velmoraorzu_status text_call(MemberBody body, std::size_t positions, velmoraorzu_object* object,
                             const velmoraorzu_argument* arguments, uint32_t argument_count,
                             char** answer, size_t* answer_length,
                             velmoraorzu_exception_info* exception) noexcept {
  return guarded_answer(body, positions, object, arguments, argument_count, exception,
                        [&](orzu::Answer&& result) {
                          if (answer != nullptr) *answer = host_answer_text(result);
                          if (answer_length != nullptr) *answer_length = host_answer_size(result);
                        });
}

velmoraorzu_status answer_call(MemberBody body, std::size_t positions, velmoraorzu_object* object,
                               const velmoraorzu_argument* arguments, uint32_t argument_count,
                               velmoraorzu_answer** answer,
                               velmoraorzu_exception_info* exception) noexcept {
  return guarded_answer(
      body, positions, object, arguments, argument_count, exception,
      [&](orzu::Answer&& result) { *answer = new velmoraorzu_answer{std::move(result)}; });
}

// What every call checks before it runs a member, in the order the header
// gives the statuses: the object (and a required answer pointer), then the
// member (nullptr: none), then the arguments. S_OK to go on.
velmoraorzu_status check_call(velmoraorzu_object* object, bool answer_missing,
                              const orzu::Member* member, const velmoraorzu_argument* arguments,
                              uint32_t argument_count) {
  if (object == nullptr || answer_missing) return VELMORAORZU_E_POINTER;
  if (member == nullptr) return VELMORAORZU_DISP_E_MEMBERNOTFOUND;
  if (arguments == nullptr && argument_count > 0) return VELMORAORZU_E_INVALIDARG;
  return VELMORAORZU_S_OK;
}

// The member the raw entries run: search without the input filter.
constexpr orzu::Member kRawSearch{"search", orzu::kSearchDispId, orzu::kSearchPositions,
                                  &orzu::unfiltered_search_request,
                                  &orzu::unfiltered_search_request_leaving_text};

velmoraorzu_object* new_object(orzu::DatabasePathProvider path) noexcept {
  try {
    return new velmoraorzu_object(std::move(path));
  } catch (...) {
    return nullptr;
  }
}

const char* with_length(const std::string& text, size_t* length) {
  if (length != nullptr) *length = text.size();
  return text.c_str();
}

const char* no_text(size_t* length) {
  if (length != nullptr) *length = 0;
  return nullptr;
}

const orzu::front::MemberOption* option_at(int32_t dispid, uint32_t index) noexcept {
  try {
    const std::vector<orzu::front::MemberOption>* options = orzu::front::member_options(dispid);
    if (options == nullptr || index >= options->size()) return nullptr;
    return &(*options)[index];
  } catch (...) {
    return nullptr;  // the table could not be built: memory exhausted
  }
}

}  // namespace

extern "C" {

const char* velmoraorzu_version(void) { return VELMORAORZU_VERSION; }

velmoraorzu_object* velmoraorzu_create(void) {
  return new_object(orzu::front::library_database_path);
}

velmoraorzu_object* velmoraorzu_create_with_database(const char* database_path) {
  if (database_path == nullptr) return velmoraorzu_create();
  try {
    return new_object([path = orzu::utf8_to_utf16(database_path)] { return path; });
  } catch (...) {
    return nullptr;
  }
}

uint32_t velmoraorzu_add_ref(velmoraorzu_object* object) {
  if (object == nullptr) return 0;
  return object->references.fetch_add(1) + 1;
}

uint32_t velmoraorzu_release(velmoraorzu_object* object) {
  if (object == nullptr) return 0;
  const uint32_t count = object->references.fetch_sub(1) - 1;
  if (count == 0) delete object;
  return count;
}

velmoraorzu_status velmoraorzu_get_ids_of_names(velmoraorzu_object* /*object*/,
                                                const char* const* names, uint32_t name_count,
                                                int32_t* dispids) {
  if (names == nullptr || dispids == nullptr || name_count == 0) return VELMORAORZU_E_INVALIDARG;
  std::optional<std::string_view> first_name;
  if (names[0] != nullptr) first_name = names[0];
  const bool known =
      orzu::resolve_member_names(first_name, std::span<int32_t>(dispids, name_count));
  return known ? VELMORAORZU_S_OK : VELMORAORZU_DISP_E_UNKNOWNNAME;
}

velmoraorzu_status velmoraorzu_call(velmoraorzu_object* object, int32_t dispid,
                                    const velmoraorzu_argument* arguments, uint32_t argument_count,
                                    velmoraorzu_answer** answer,
                                    velmoraorzu_exception_info* exception) {
  if (answer != nullptr) *answer = nullptr;
  const orzu::Member* member = orzu::invoked_member(dispid, VELMORAORZU_DISPATCH_METHOD);
  const velmoraorzu_status checked =
      check_call(object, answer == nullptr, member, arguments, argument_count);
  if (checked != VELMORAORZU_S_OK) return checked;
  return answer_call(member->run, member->positions, object, arguments, argument_count, answer,
                     exception);
}

velmoraorzu_status velmoraorzu_call_search_raw(velmoraorzu_object* object,
                                               const velmoraorzu_argument* arguments,
                                               uint32_t argument_count, velmoraorzu_answer** answer,
                                               velmoraorzu_exception_info* exception) {
  if (answer != nullptr) *answer = nullptr;
  const velmoraorzu_status checked =
      check_call(object, answer == nullptr, &kRawSearch, arguments, argument_count);
  if (checked != VELMORAORZU_S_OK) return checked;
  return answer_call(kRawSearch.run, kRawSearch.positions, object, arguments, argument_count,
                     answer, exception);
}

int32_t velmoraorzu_answer_outcome(const velmoraorzu_answer* answer) {
  if (answer == nullptr) return -1;
  return static_cast<int32_t>(answer->answer.outcome);
}

const char* velmoraorzu_answer_text(const velmoraorzu_answer* answer, size_t* length) {
  if (answer == nullptr) return no_text(length);
  return with_length(answer->answer.text, length);
}

size_t velmoraorzu_answer_item_count(const velmoraorzu_answer* answer) {
  if (answer == nullptr) return 0;
  return answer->answer.definitions.size() + answer->answer.sources.size();
}

const char* velmoraorzu_answer_item_text(const velmoraorzu_answer* answer, size_t index,
                                         int32_t field, size_t* length) {
  if (answer == nullptr) return no_text(length);
  const orzu::DefinitionResults& definitions = answer->answer.definitions;
  const std::vector<orzu::SourceInfo>& sources = answer->answer.sources;
  if (index < definitions.size()) {
    const orzu::DefinitionResult& definition = definitions[index];
    switch (field) {
      case VELMORAORZU_ITEM_TEXT:
        return with_length(definition.text, length);
      case VELMORAORZU_ITEM_SOURCE_NAME:
        return with_length(definition.source_name, length);
      case VELMORAORZU_ITEM_USER:
        return with_length(definition.user, length);
      default:
        return no_text(length);
    }
  }
  if (index < sources.size()) {
    const orzu::SourceInfo& source = sources[index];
    switch (field) {
      case VELMORAORZU_ITEM_DICTIONARY_SHORT_NAME:
        return with_length(source.shortname, length);
      case VELMORAORZU_ITEM_DICTIONARY_NAME:
        return with_length(source.name, length);
      default:
        return no_text(length);
    }
  }
  return no_text(length);
}

int32_t velmoraorzu_answer_item_number(const velmoraorzu_answer* answer, size_t index,
                                       int32_t field, int32_t* value) {
  if (answer == nullptr) return 0;
  std::optional<int32_t> number;
  if (index < answer->answer.definitions.size() && field == VELMORAORZU_ITEM_SOURCE_ID) {
    number = answer->answer.definitions[index].source_id;
  } else if (index < answer->answer.sources.size() && field == VELMORAORZU_ITEM_DICTIONARY_ID) {
    number = answer->answer.sources[index].id;
  }
  if (!number.has_value()) return 0;
  if (value != nullptr) *value = *number;
  return 1;
}

void velmoraorzu_answer_free(velmoraorzu_answer* answer) { delete answer; }

velmoraorzu_status velmoraorzu_invoke(velmoraorzu_object* object, int32_t dispid, uint16_t flags,
                                      const velmoraorzu_argument* arguments,
                                      uint32_t argument_count, char** answer, size_t* answer_length,
                                      velmoraorzu_exception_info* exception) {
  const orzu::Member* member = orzu::invoked_member(dispid, flags);
  const velmoraorzu_status checked = check_call(object, false, member, arguments, argument_count);
  if (checked != VELMORAORZU_S_OK) return checked;
  return text_call(member->run_leaving_text, member->positions, object, arguments, argument_count,
                   answer, answer_length, exception);
}

velmoraorzu_status velmoraorzu_search_raw(velmoraorzu_object* object,
                                          const velmoraorzu_argument* arguments,
                                          uint32_t argument_count, char** answer,
                                          size_t* answer_length,
                                          velmoraorzu_exception_info* exception) {
  const velmoraorzu_status checked =
      check_call(object, false, &kRawSearch, arguments, argument_count);
  if (checked != VELMORAORZU_S_OK) return checked;
  return text_call(kRawSearch.run_leaving_text, kRawSearch.positions, object, arguments,
                   argument_count, answer, answer_length, exception);
}

void velmoraorzu_free_text(char* text) { std::free(text); }

uint32_t velmoraorzu_option_count(int32_t dispid) {
  try {
    const std::vector<orzu::front::MemberOption>* options = orzu::front::member_options(dispid);
    return options != nullptr ? static_cast<uint32_t>(options->size()) : 0;
  } catch (...) {
    return 0;
  }
}

const char* velmoraorzu_option_name(int32_t dispid, uint32_t index) {
  const orzu::front::MemberOption* option = option_at(dispid, index);
  return option != nullptr ? option->name.c_str() : nullptr;
}

int32_t velmoraorzu_option_kind(int32_t dispid, uint32_t index) {
  const orzu::front::MemberOption* option = option_at(dispid, index);
  return option != nullptr ? option->kind : VELMORAORZU_ARGUMENT_ABSENT;
}

uint32_t velmoraorzu_option_position(int32_t dispid, uint32_t index) {
  const orzu::front::MemberOption* option = option_at(dispid, index);
  return option != nullptr ? option->position : 0;
}

const char* velmoraorzu_option_default(int32_t dispid, uint32_t index) {
  const orzu::front::MemberOption* option = option_at(dispid, index);
  return option != nullptr ? option->default_text.c_str() : nullptr;
}

const char* velmoraorzu_option_word(int32_t dispid, uint32_t index, uint32_t word_index) {
  const orzu::front::MemberOption* option = option_at(dispid, index);
  if (option == nullptr || word_index >= option->words.size()) return nullptr;
  return option->words[word_index].c_str();
}

}  // extern "C"
