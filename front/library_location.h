// Where libvelmoraorzu.so finds its dictionary: the Linux side of
// database_path (see database/database_path.h).
//
// The library's own file name comes from the dynamic loader (dladdr on a
// function of the library), the separator is '/', and any non-empty
// "VELMORAORZU_DB_PATH" is the whole path: Linux has no 260-unit limit.
// File names are bytes on Linux; they are read as UTF-8, so a name that is
// not valid UTF-8 cannot be opened (its ill-formed parts are replaced).
// Reads the environment at each call; safe on any thread as long as nobody
// changes the environment at the same time.
#pragma once

#include <string>

namespace orzu::front {

std::u16string library_database_path();

}  // namespace orzu::front
