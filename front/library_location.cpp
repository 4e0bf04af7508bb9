#include "front/library_location.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "database/database_path.h"
#include "text/utf16.h"

#ifndef ORZU_INSTALLED_DICTIONARY
// The installed dictionary's path relative to the library's directory, from
// packaging/linux/CMakeLists.txt.
#error "ORZU_INSTALLED_DICTIONARY is not defined"
#endif

namespace orzu::front {
namespace {

// The library as the loader reports it: the name it was found by.
std::optional<std::string> loaded_file_name(const void* address) {
  Dl_info info{};
  if (dladdr(address, &info) == 0 || info.dli_fname == nullptr) return std::nullopt;
  return std::string(info.dli_fname);
}

// The same file with every symbolic link resolved and as an absolute path, so
// that a library reached through a link, or loaded by a relative name, still
// finds the tree it was installed in; the name unchanged when it cannot be
// resolved.
std::string real_file_name(const std::string& file_name) {
  const std::unique_ptr<char, decltype(&std::free)> resolved(realpath(file_name.c_str(), nullptr),
                                                             &std::free);
  return resolved != nullptr ? std::string(resolved.get()) : file_name;
}

std::optional<std::u16string> environment_value(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  return utf8_to_utf16(value);
}

bool regular_file_exists(const std::u16string& path) {
  struct stat status {};
  return stat(utf16_to_utf8(path).c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

}  // namespace

std::u16string library_database_path() {
  return database_path_of_library_at(reinterpret_cast<const void*>(&library_database_path));
}

std::u16string database_path_of_library_at(const void* address) {
  const std::optional<std::string> loaded = loaded_file_name(address);
  DatabasePathInputs inputs;
  inputs.environment_value = environment_value("VELMORAORZU_DB_PATH");
  inputs.environment_limit = 0;
  inputs.separator = u'/';
  inputs.file_exists = regular_file_exists;
  if (loaded.has_value()) {
    inputs.module_file_name = utf8_to_utf16(real_file_name(*loaded));
    // The installed tree names its dictionary only when it holds one, so
    // that with no dictionary anywhere the answer names the file beside the
    // library, as it does where nothing was installed.
    std::optional<std::u16string> installed = path_from_module_directory(
        inputs.module_file_name, utf8_to_utf16(ORZU_INSTALLED_DICTIONARY), u'/');
    if (installed.has_value() && regular_file_exists(*installed)) {
      inputs.installed_value = std::move(installed);
    }
  }
  return database_path(inputs);
}

}  // namespace orzu::front
