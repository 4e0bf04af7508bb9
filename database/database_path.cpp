#include "database/database_path.h"

namespace orzu {

std::u16string module_directory(const std::u16string& module_file_name) {
  const std::size_t separator = module_file_name.find_last_of(u"\\/");
  if (separator == std::u16string::npos) return u".";
  return module_file_name.substr(0, separator);
}

std::u16string database_path(const DatabasePathInputs& inputs) {
  if (inputs.environment_value.has_value()) {
    const std::u16string& value = *inputs.environment_value;
    const bool fits = inputs.environment_limit == 0 || value.size() <= inputs.environment_limit;
    if (!value.empty() && fits) return value;
  }
  std::u16string path = module_directory(inputs.module_file_name);
  path += inputs.separator;
  path += u"orzu";
  return path;
}

}  // namespace orzu
