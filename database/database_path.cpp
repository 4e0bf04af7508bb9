#include "database/database_path.h"

#include <cassert>

namespace orzu {

std::u16string module_directory(const std::u16string& module_file_name) {
  const std::size_t separator = module_file_name.find_last_of(u"\\/");
  if (separator == std::u16string::npos) return u".";
  return module_file_name.substr(0, separator);
}

std::optional<std::u16string> path_from_module_directory(const std::u16string& module_file_name,
                                                         const std::u16string& relative_path,
                                                         char16_t separator) {
  if (relative_path.empty() || module_file_name.find_first_of(u"\\/") == std::u16string::npos) {
    return std::nullopt;
  }
  std::u16string path = module_directory(module_file_name);
  path += separator;
  path += relative_path;
  return path;
}

std::u16string database_path(const DatabasePathInputs& inputs) {
  if (inputs.environment_value.has_value()) {
    const std::u16string& value = *inputs.environment_value;
    const bool fits = inputs.environment_limit == 0 || value.size() <= inputs.environment_limit;
    if (!value.empty() && fits) return value;
  }
  std::u16string beside_library = module_directory(inputs.module_file_name);
  beside_library += inputs.separator;
  beside_library += u"orzu";
  if (inputs.installed_value.has_value() && !inputs.installed_value->empty()) {
    assert(inputs.file_exists);
    // A dictionary put beside the library keeps its place before the one the
    // installation names, as it had before there were installations.
    if (!inputs.file_exists(beside_library)) return *inputs.installed_value;
  }
  return beside_library;
}

}  // namespace orzu
