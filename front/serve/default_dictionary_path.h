// default_dictionary_path: the dictionary file a component object made
// without a path would open (the variable VELMORAORZU_DB_PATH, the file
// beside libvelmoraorzu.so, the installed one; see front/library_location.h),
// for a server that opens the dictionary itself. Reads the environment and
// the file system at each call; any thread.
#pragma once

#include <string>

namespace orzu::serve {

std::u16string default_dictionary_path();

}  // namespace orzu::serve
