// is_usable_dictionary_file: whether a path names a dictionary file that the
// read-only connection may open, decided without blocking and without
// writing anything.
//
// A path is usable when all of these hold:
//   - it names a regular file (symbolic links followed): not a directory, a
//     FIFO, a socket or a device. On Windows, a path whose last part is a
//     device name (NUL, CON, PRN, AUX, COM1-9, LPT1-9, CONIN$, CONOUT$, with
//     any extension or trailing dots and blanks) or that starts with a
//     device-namespace prefix (\\.\, \\?\, \??\, either slash) is refused
//     by its text alone, before anything is asked of the file system;
//   - the file is not in write-ahead-log mode (an SQLite header whose
//     version bytes say WAL): such a file's content may lie partly in its
//     "-wal" file, and every reader of it writes the "-shm" index;
//   - no side file lies beside it ("-wal", "-shm" or "-journal" appended
//     to the path): those belong to a writer that is at work or that
//     stopped half-way, and reading past them would make SQLite create,
//     write or delete files in the dictionary's folder.
// A file that is not an SQLite database at all is usable here: the
// connection opens it and its first statement fails, as before.
//
// The check asks for the file's type without opening it, then opens it for
// reading with O_NONBLOCK (so a FIFO put in its place meanwhile cannot hold
// the call) to read its first bytes. A path that cannot be examined (missing,
// no permission, a bad name) is not usable. Nothing is created or changed.
// Thread-safe; touches no shared state.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

namespace orzu {

// The side files SQLite keeps beside a database, by the suffix added to its
// path.
inline constexpr std::string_view kSideFileSuffixes[] = {"-wal", "-shm", "-journal"};

// How many leading bytes of the file the check reads (the SQLite header).
inline constexpr std::size_t kDictionaryHeaderBytes = 100;

bool is_usable_dictionary_file(std::u16string_view path);

// Whether the first bytes of a file are an SQLite header that puts the file
// in write-ahead-log mode (read or write version 2). Fewer than 20 bytes, or
// bytes that are no SQLite header, are not WAL.
bool header_says_wal_mode(std::span<const unsigned char> first_bytes);

// Whether Windows would take the path for a device rather than a file: a
// device-namespace prefix, or a last part that is a reserved device name.
// Pure; used on Windows only, tested everywhere.
bool is_windows_device_path(std::u16string_view path);

}  // namespace orzu
