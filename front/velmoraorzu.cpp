// The C interface of libvelmoraorzu.so: a thin shell that decodes the C
// arguments, calls the requests layer and translates. The one place that
// turns an internal failure into a status is guarded_call; no exception
// leaves an exported function.
#include <velmoraorzu/velmoraorzu.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "front/library_location.h"
#include "front/velmoraorzu_raw.h"
#include "requests/members.h"
#include "requests/requests.h"

struct velmoraorzu_object {
  std::atomic<uint32_t> references{1};
  orzu::DatabaseState database{orzu::front::library_database_path};
};

namespace {

// The public numbers are the member table's.
static_assert(VELMORAORZU_DISPID_SEARCH == orzu::kSearchDispId &&
              VELMORAORZU_DISPID_GET_DICTIONARIES == orzu::kGetDictionariesDispId &&
              VELMORAORZU_DISPID_UNKNOWN == orzu::kUnknownDispId);
static_assert(VELMORAORZU_DISPATCH_METHOD == orzu::kDispatchMethod &&
              VELMORAORZU_DISPATCH_PROPERTYGET == orzu::kDispatchPropertyGet &&
              VELMORAORZU_DISPATCH_PROPERTYPUT == orzu::kDispatchPropertyPut);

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

char* copy_text(const std::string& text) {
  auto* copy = static_cast<char*>(std::malloc(text.size() + 1));
  if (copy == nullptr) throw std::bad_alloc();
  std::memcpy(copy, text.data(), text.size());
  copy[text.size()] = '\0';
  return copy;
}

void fill_exception(velmoraorzu_exception_info* exception) {
  if (exception == nullptr) return;
  *exception = velmoraorzu_exception_info{};
  exception->wcode = 0;
  exception->scode = VELMORAORZU_E_FAIL;
  exception->source = VELMORAORZU_EXCEPTION_SOURCE;
  exception->description = VELMORAORZU_EXCEPTION_DESCRIPTION;
}

velmoraorzu_status guarded_call(MemberBody body, std::size_t positions, velmoraorzu_object* object,
                                const velmoraorzu_argument* arguments, uint32_t argument_count,
                                char** answer, size_t* answer_length,
                                velmoraorzu_exception_info* exception) noexcept {
  try {
    const std::vector<orzu::Argument> converted =
        to_arguments(arguments, argument_count, positions);
    const orzu::Answer result = body(object->database, converted);
    if (answer != nullptr) *answer = copy_text(result.text);
    if (answer_length != nullptr) *answer_length = result.text.size();
    return VELMORAORZU_S_OK;
  } catch (...) {
    // The text of the failure is not passed on: hosts get the fixed texts.
    fill_exception(exception);
    return VELMORAORZU_DISP_E_EXCEPTION;
  }
}

}  // namespace

extern "C" {

velmoraorzu_object* velmoraorzu_create(void) {
  try {
    return new velmoraorzu_object();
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

velmoraorzu_status velmoraorzu_invoke(velmoraorzu_object* object, int32_t dispid, uint16_t flags,
                                      const velmoraorzu_argument* arguments,
                                      uint32_t argument_count, char** answer, size_t* answer_length,
                                      velmoraorzu_exception_info* exception) {
  if (object == nullptr) return VELMORAORZU_E_POINTER;
  const orzu::Member* member = orzu::invoked_member(dispid, flags);
  if (member == nullptr) return VELMORAORZU_DISP_E_MEMBERNOTFOUND;
  if (arguments == nullptr && argument_count > 0) return VELMORAORZU_E_INVALIDARG;
  return guarded_call(member->run, member->positions, object, arguments, argument_count, answer,
                      answer_length, exception);
}

velmoraorzu_status velmoraorzu_search_raw(velmoraorzu_object* object,
                                          const velmoraorzu_argument* arguments,
                                          uint32_t argument_count, char** answer,
                                          size_t* answer_length,
                                          velmoraorzu_exception_info* exception) {
  if (object == nullptr) return VELMORAORZU_E_POINTER;
  if (arguments == nullptr && argument_count > 0) return VELMORAORZU_E_INVALIDARG;
  return guarded_call(&orzu::unfiltered_search_request, orzu::kSearchPositions, object, arguments,
                      argument_count, answer, answer_length, exception);
}

void velmoraorzu_free_text(char* text) { std::free(text); }

}  // extern "C"
