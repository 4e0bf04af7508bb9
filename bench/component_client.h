// ComponentClient: one component object, driven as a host drives it, through
// the C interface of libvelmoraorzu.so (front/velmoraorzu.h).
//
// The object is created in the constructor and released in the destructor;
// it opens the dictionary named by "VELMORAORZU_DB_PATH" (or the one it was
// given) on its first request (set_database_path sets the variable for the whole process, before
// any object makes its first request). Arguments are passed by position as
// the `search` member reads them; only the switches the benchmark varies are
// given, every other position is absent and takes its default.
//
// Thread-safety: that of the component: any number of threads may call one
// client at once. Throws std::runtime_error when a member does not answer
// S_OK.
#pragma once

#include <string>
#include <string_view>

#include <velmoraorzu/velmoraorzu.h>

namespace orzu::bench {

struct SearchSwitches {
  bool similar_fallback = false;    // position 5
  bool search_definitions = false;  // position 6
};

class ComponentClient {
 public:
  ComponentClient();
  // An object on the named file, whatever the variable says.
  explicit ComponentClient(const std::string& database);
  ~ComponentClient();
  ComponentClient(const ComponentClient&) = delete;
  ComponentClient& operator=(const ComponentClient&) = delete;

  std::string search(std::string_view text, SearchSwitches switches = {}) const;
  std::string get_dictionaries() const;
  // The same, the answer read where the component left it and freed, as a
  // host that hands the text on does (no copy of it on the benchmark's
  // side, which the floor does not make either): gives its length.
  std::size_t search_in_place(std::string_view text, SearchSwitches switches = {}) const;
  std::size_t get_dictionaries_in_place() const;

 private:
  velmoraorzu_object* object_;
};

void set_database_path(const std::string& path);

// The number of items in a `search` answer (each ends with two line feeds),
// or 0 for a message.
std::size_t answer_items(const std::string& answer);

}  // namespace orzu::bench
