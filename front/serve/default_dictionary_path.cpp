#include "front/serve/default_dictionary_path.h"

#include <velmoraorzu/velmoraorzu.h>

#include "front/library_location.h"

namespace orzu::serve {

// The address of a function of the library names the library's file.
std::u16string default_dictionary_path() {
  return front::database_path_of_library_at(reinterpret_cast<const void*>(&velmoraorzu_version));
}

}  // namespace orzu::serve
