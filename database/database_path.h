// database_path: where the dictionary file of a component object lies.
//
// A pure function of what the platform reports, so that both platforms share
// the rules and the tests can feed any case:
//   - the environment variable "VELMORAORZU_DB_PATH", when it holds a usable
//     value, is the whole path (it names the file);
//   - otherwise the directory of the component library, followed by the
//     platform's separator and "orzu".
// On Windows a value is usable when it holds 1 to 259 UTF-16 code units (the
// 260-unit buffer of GetEnvironmentVariableW); elsewhere any non-empty value.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace orzu {

// The longest usable value on Windows: GetEnvironmentVariableW is given a
// buffer of 260 code units, one of them for the terminating NUL.
inline constexpr std::size_t kWindowsEnvironmentLimit = 259;

struct DatabasePathInputs {
  // Full file name of the component library; empty when unknown.
  std::u16string module_file_name;
  // The variable's value; nullopt when it is not set.
  std::optional<std::u16string> environment_value;
  // Longest usable value in code units (kWindowsEnvironmentLimit on
  // Windows); 0 means no limit. An empty value is never usable.
  std::size_t environment_limit = 0;
  // Separator put between the directory and "orzu".
  char16_t separator = u'/';
};

// The usable environment value unchanged, or the module's directory, the
// separator and "orzu" (a directory of "." gives a path relative to the
// current directory).
std::u16string database_path(const DatabasePathInputs& inputs);

// The directory part of a module file name: everything before the last '\' or
// '/', or "." when there is none.
std::u16string module_directory(const std::u16string& module_file_name);

}  // namespace orzu
