// Helpers shared by the tests of the C interface and of the command: a small
// dictionary on disk, and the environment variable that points at it.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

#include "testing/fixture_database.h"
#include "testing/small_dictionary.h"

namespace orzu::front_testing {

using test::fill_small_dictionary;

inline constexpr char kCasaAnswer[] = "Clădire de locuit.\nDicţionarul explicativ\n\n";
inline constexpr char kDictionaryList[] = "1, DEX, Dicţionarul explicativ\n2, MDA, Mic dicţionar\n";

// Sets or clears "VELMORAORZU_DB_PATH" for a test, restoring it afterwards.
class DatabasePathVariable {
 public:
  explicit DatabasePathVariable(const std::optional<std::string>& value) {
    if (const char* previous = std::getenv(kName)) previous_ = previous;
    set(value);
  }
  ~DatabasePathVariable() { set(previous_); }
  DatabasePathVariable(const DatabasePathVariable&) = delete;
  DatabasePathVariable& operator=(const DatabasePathVariable&) = delete;

 private:
  static constexpr char kName[] = "VELMORAORZU_DB_PATH";
  static void set(const std::optional<std::string>& value) {
    if (value.has_value()) {
      setenv(kName, value->c_str(), 1);
    } else {
      unsetenv(kName);
    }
  }
  std::optional<std::string> previous_;
};

}  // namespace orzu::front_testing
