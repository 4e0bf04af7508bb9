#include "bench/component_client.h"

#include <cstdlib>
#include <stdexcept>
#include <vector>

namespace orzu::bench {
namespace {

velmoraorzu_argument text_argument(const std::string& text) {
  return {VELMORAORZU_ARGUMENT_TEXT, 0, 0, text.c_str(), 0};
}

velmoraorzu_argument bool_argument(bool value) {
  return {VELMORAORZU_ARGUMENT_BOOL, 0, value ? 1 : 0, nullptr, 0};
}

// Calls a member and returns the length of its text, which `keep` may copy
// before it is freed: a host that only hands the text on reads it in place.
std::size_t invoke(velmoraorzu_object* object, int32_t dispid,
                   const std::vector<velmoraorzu_argument>& arguments, std::string* keep) {
  char* answer = nullptr;
  std::size_t length = 0;
  const velmoraorzu_status status =
      velmoraorzu_invoke(object, dispid, VELMORAORZU_DISPATCH_METHOD, arguments.data(),
                         static_cast<uint32_t>(arguments.size()), &answer, &length, nullptr);
  if (status != VELMORAORZU_S_OK) {
    throw std::runtime_error("the component answered status " + std::to_string(status));
  }
  if (keep != nullptr) keep->assign(answer, length);
  velmoraorzu_free_text(answer);
  return length;
}

std::vector<velmoraorzu_argument> search_arguments(const std::string& query,
                                                   SearchSwitches switches) {
  std::vector<velmoraorzu_argument> arguments(7, velmoraorzu_argument{});
  arguments[0] = text_argument(query);
  if (switches.similar_fallback) arguments[5] = bool_argument(true);
  if (switches.search_definitions) arguments[6] = bool_argument(true);
  if (!switches.similar_fallback && !switches.search_definitions) arguments.resize(1);
  return arguments;
}

}  // namespace

ComponentClient::ComponentClient() : object_(velmoraorzu_create()) {
  if (object_ == nullptr) throw std::runtime_error("velmoraorzu_create failed");
}

ComponentClient::ComponentClient(const std::string& database)
    : object_(velmoraorzu_create_with_database(database.c_str())) {
  if (object_ == nullptr) throw std::runtime_error("velmoraorzu_create_with_database failed");
}

ComponentClient::~ComponentClient() { velmoraorzu_release(object_); }

std::string ComponentClient::search(std::string_view text, SearchSwitches switches) const {
  const std::string query(text);
  std::string answer;
  invoke(object_, VELMORAORZU_DISPID_SEARCH, search_arguments(query, switches), &answer);
  return answer;
}

std::size_t ComponentClient::search_in_place(std::string_view text, SearchSwitches switches) const {
  const std::string query(text);
  return invoke(object_, VELMORAORZU_DISPID_SEARCH, search_arguments(query, switches), nullptr);
}

std::string ComponentClient::get_dictionaries() const {
  std::string answer;
  invoke(object_, VELMORAORZU_DISPID_GET_DICTIONARIES, {}, &answer);
  return answer;
}

std::size_t ComponentClient::get_dictionaries_in_place() const {
  return invoke(object_, VELMORAORZU_DISPID_GET_DICTIONARIES, {}, nullptr);
}

void set_database_path(const std::string& path) { setenv("VELMORAORZU_DB_PATH", path.c_str(), 1); }

std::size_t answer_items(const std::string& answer) {
  std::size_t items = 0;
  for (std::size_t at = answer.find("\n\n"); at != std::string::npos;
       at = answer.find("\n\n", at + 2)) {
    ++items;
  }
  return items;
}

}  // namespace orzu::bench
