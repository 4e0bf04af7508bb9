// database_path: where the dictionary file of a component object lies.
//
// A pure function of what the platform reports, so that both platforms share
// the rules and the tests can feed any case. In order:
//   1. the environment variable "VELMORAORZU_DB_PATH", when it holds a usable
//      value, is the whole path (it names the file);
//   2. the file "orzu" in the directory of the component library, when it is
//      there;
//   3. the dictionary that the installation names, when it names one: on
//      Linux the installed tree's, found from the library's own place (see
//      front/library_location.h and path_from_module_directory below); the
//      Windows component names none;
//   4. otherwise the file "orzu" beside the library all the same, so that
//      the open-error answer names the place a dictionary was expected.
// Without an installed value, rules 2 and 4 are one: the path beside the
// library, whether or not a file lies there (nothing is asked about files).
// On Windows an environment value is usable when it holds 1 to 259 UTF-16
// code units (the 260-unit buffer of GetEnvironmentVariableW); elsewhere any
// non-empty value.
#pragma once

#include <cstddef>
#include <functional>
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
  // The dictionary path that the installation names; nullopt when there is
  // none (always on Windows). An empty value counts as none.
  std::optional<std::u16string> installed_value;
  // Whether a file lies at a path. Asked about the file beside the library
  // alone, and only when installed_value holds a non-empty value.
  std::function<bool(const std::u16string& path)> file_exists;
};

// The path by the rules above.
// REQUIRES: file_exists is set when installed_value holds a non-empty value.
std::u16string database_path(const DatabasePathInputs& inputs);

// The directory part of a module file name: everything before the last '\' or
// '/', or "." when there is none.
std::u16string module_directory(const std::u16string& module_file_name);

// The path that `relative_path` names from the directory of a module: that
// directory, the separator and `relative_path` as it is ("/usr/lib/x.so" and
// "../share/velmoraorzu/orzu" give "/usr/lib/../share/velmoraorzu/orzu"). The
// ".." are left to the file system, which resolves them after following the
// directory's own links, as a name-only shortening could not. nullopt when
// the module's directory is unknown (a name without '/' or '\') or when
// `relative_path` is empty: nothing can be found relative to an unknown place.
std::optional<std::u16string> path_from_module_directory(const std::u16string& module_file_name,
                                                         const std::u16string& relative_path,
                                                         char16_t separator);

}  // namespace orzu
