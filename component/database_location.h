// Where a component object looks for its dictionary on Windows: the path
// provider handed to each object's DatabaseState.
//
// It asks the platform what the shared rules of database/database_path.h
// need: the library's own file name (GetModuleFileNameW, 260 code units) and
// "VELMORAORZU_DB_PATH" (GetEnvironmentVariableW, 260 code units; a count of
// 1 to 259 is a usable value, anything else counts as unset), and joins the
// library directory and "orzu" with a backslash.
//
// Reads process state only; safe on any thread.
#pragma once

#include <string>

namespace orzu {

std::u16string windows_database_path();

}  // namespace orzu
