// Where a component object looks for its dictionary on Windows: the path
// provider handed to each object's DatabaseState.
//
// It asks the platform what the shared rules of database/database_path.h
// need: the library's own file name (GetModuleFileNameW, 260 code units),
// "VELMORAORZU_DB_PATH" (GetEnvironmentVariableW, 260 code units; a count of
// 1 to 259 is a usable value, anything else counts as unset), whether the
// file "orzu" lies beside the library (GetFileAttributesW: a file, not a
// folder), and the dictionary that the installer names for the machine:
//
//   HKEY_LOCAL_MACHINE\SOFTWARE\Velmora\ORZU   DictionaryPath   REG_SZ
//
// read from the 64-bit registry view by both builds (KEY_WOW64_64KEY), so that
// the x86-64 and the x86 library of one installation share one dictionary. A
// value that is missing, empty, not REG_SZ or of 260 code units or more counts
// as none. The setting is read at each computation of the path, that is on
// each object's first request: a changed setting reaches the next object of
// any process, already running or not, without a restart.
// The library directory and "orzu" are joined with a backslash.
//
// Reads process and machine state only; safe on any thread.
#pragma once

#include <string>

namespace orzu {

std::u16string windows_database_path();

}  // namespace orzu
