// The C interface of libvelmoraorzu.so: a thin shell that decodes the C
// arguments, calls the requests layer and translates. The one place that
// turns an internal failure into a status is guarded_call; no exception
// leaves an exported function.
#include "front/velmoraorzu.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "front/library_location.h"
#include "front/velmoraorzu_raw.h"
#include "requests/requests.h"

struct velmoraorzu_object {
  std::atomic<uint32_t> references{1};
  orzu::DatabaseState database{orzu::front::library_database_path};
};

namespace {

using Member = std::string (*)(orzu::DatabaseState&, orzu::Arguments);

// `search` reads 19 positions, `get_dictionaries` 2; nothing past the 19th
// is ever read, so a wrong count cannot make us read far.
constexpr uint32_t kMostPositions = 19;

bool equals_ignoring_ascii_case(const char* name, std::string_view member) {
  const std::size_t length = std::strlen(name);
  if (length != member.size()) return false;
  for (std::size_t i = 0; i < length; ++i) {
    char c = name[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != member[i]) return false;
  }
  return true;
}

int32_t dispid_of(const char* name) {
  if (name == nullptr) return VELMORAORZU_DISPID_UNKNOWN;
  if (equals_ignoring_ascii_case(name, "search")) return VELMORAORZU_DISPID_SEARCH;
  if (equals_ignoring_ascii_case(name, "get_dictionaries")) {
    return VELMORAORZU_DISPID_GET_DICTIONARIES;
  }
  return VELMORAORZU_DISPID_UNKNOWN;
}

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

std::vector<orzu::Argument> to_arguments(const velmoraorzu_argument* arguments, uint32_t count) {
  std::vector<orzu::Argument> converted;
  const uint32_t read = count < kMostPositions ? count : kMostPositions;
  converted.reserve(read);
  for (uint32_t i = 0; i < read; ++i) converted.push_back(to_argument(arguments[i]));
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

velmoraorzu_status guarded_call(Member member, velmoraorzu_object* object,
                                const velmoraorzu_argument* arguments, uint32_t argument_count,
                                char** answer, size_t* answer_length,
                                velmoraorzu_exception_info* exception) noexcept {
  try {
    const std::vector<orzu::Argument> converted = to_arguments(arguments, argument_count);
    const std::string text = member(object->database, converted);
    if (answer != nullptr) *answer = copy_text(text);
    if (answer_length != nullptr) *answer_length = text.size();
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
  dispids[0] = dispid_of(names[0]);
  if (dispids[0] == VELMORAORZU_DISPID_UNKNOWN) return VELMORAORZU_DISP_E_UNKNOWNNAME;
  if (name_count == 1) return VELMORAORZU_S_OK;
  for (uint32_t i = 1; i < name_count; ++i) dispids[i] = VELMORAORZU_DISPID_UNKNOWN;
  return VELMORAORZU_DISP_E_UNKNOWNNAME;
}

velmoraorzu_status velmoraorzu_invoke(velmoraorzu_object* object, int32_t dispid, uint16_t flags,
                                      const velmoraorzu_argument* arguments,
                                      uint32_t argument_count, char** answer, size_t* answer_length,
                                      velmoraorzu_exception_info* exception) {
  if (object == nullptr) return VELMORAORZU_E_POINTER;
  if ((flags & (VELMORAORZU_DISPATCH_METHOD | VELMORAORZU_DISPATCH_PROPERTYGET)) == 0) {
    return VELMORAORZU_DISP_E_MEMBERNOTFOUND;
  }
  if (arguments == nullptr && argument_count > 0) return VELMORAORZU_E_INVALIDARG;
  switch (dispid) {
    case VELMORAORZU_DISPID_SEARCH:
      return guarded_call(&orzu::search_request, object, arguments, argument_count, answer,
                          answer_length, exception);
    case VELMORAORZU_DISPID_GET_DICTIONARIES:
      return guarded_call(&orzu::dictionary_list_request, object, arguments, argument_count, answer,
                          answer_length, exception);
    default:
      return VELMORAORZU_DISP_E_MEMBERNOTFOUND;
  }
}

velmoraorzu_status velmoraorzu_search_raw(velmoraorzu_object* object,
                                          const velmoraorzu_argument* arguments,
                                          uint32_t argument_count, char** answer,
                                          size_t* answer_length,
                                          velmoraorzu_exception_info* exception) {
  if (object == nullptr) return VELMORAORZU_E_POINTER;
  if (arguments == nullptr && argument_count > 0) return VELMORAORZU_E_INVALIDARG;
  return guarded_call(&orzu::unfiltered_search_request, object, arguments, argument_count, answer,
                      answer_length, exception);
}

void velmoraorzu_free_text(char* text) { std::free(text); }

}  // extern "C"
