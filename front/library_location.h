// Where libvelmoraorzu.so finds its dictionary: the Linux side of
// database_path (see database/database_path.h). In order:
//   1. "VELMORAORZU_DB_PATH", when it is set and not empty: the whole path
//      (Linux has no 260-unit limit);
//   2. the file "orzu" in the directory that holds the library, when there
//      is one (the build tree puts the demo dictionary there);
//   3. the dictionary of the installed tree, ORZU_INSTALLED_DICTIONARY from
//      the library's directory, for example
//      <prefix>/lib/../share/velmoraorzu/orzu, when that file is there (the
//      installed tree names it as database_path's installed value). The build
//      computes that relative path from the install directories, so a prefix
//      moved elsewhere, or staged under DESTDIR, finds its own copy;
//   4. otherwise the path of rule 2, which the open-error answer then names.
//
// The library's file name comes from the dynamic loader (dladdr on a
// function of the library) and is made absolute with every symbolic link
// resolved (realpath): "the library's directory" is the one that holds its
// real file, libvelmoraorzu.so.<version>. The separator is '/'. "A file" is
// anything stat() reports as a regular file (links followed).
// File names are bytes on Linux; they are read as UTF-8, so a name that is
// not valid UTF-8 cannot be opened (its ill-formed parts are replaced).
// Reads the environment and the file system at each call; safe on any thread
// as long as nobody changes the environment at the same time.
#pragma once

#include <string>

namespace orzu::front {

std::u16string library_database_path();

// The same rules for the library that holds address (any function of it),
// for code outside the library that opens the dictionary on its own.
std::u16string database_path_of_library_at(const void* address);

}  // namespace orzu::front
