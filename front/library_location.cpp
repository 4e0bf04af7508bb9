#include "front/library_location.h"

#include <dlfcn.h>

#include <cstdlib>
#include <optional>

#include "database/database_path.h"
#include "text/utf16.h"

namespace orzu::front {
namespace {

std::u16string library_file_name() {
  Dl_info info{};
  const void* address = reinterpret_cast<const void*>(&library_database_path);
  if (dladdr(address, &info) == 0 || info.dli_fname == nullptr) return {};
  return utf8_to_utf16(info.dli_fname);
}

std::optional<std::u16string> environment_value(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  return utf8_to_utf16(value);
}

}  // namespace

std::u16string library_database_path() {
  DatabasePathInputs inputs;
  inputs.module_file_name = library_file_name();
  inputs.environment_value = environment_value("VELMORAORZU_DB_PATH");
  inputs.environment_limit = 0;
  inputs.separator = u'/';
  return database_path(inputs);
}

}  // namespace orzu::front
