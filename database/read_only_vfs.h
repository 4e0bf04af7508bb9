// read_only_vfs_name: an SQLite VFS through which a connection reads its
// database file and can make no change in the file system.
//
// It passes every call to the platform's default VFS, except that:
//   - the main database file is always opened read-only (a read-write or
//     create request is turned into a read-only one);
//   - the connection's private temporary files (sorting, temporary tables),
//     which SQLite keeps in the system's temporary directory and deletes on
//     close, are opened as usual;
//   - every other file (the "-journal", "-wal" and "-shm" side files beside
//     the database, a super-journal) is refused with SQLITE_CANTOPEN, and
//     every delete is refused (SQLITE_IOERR_DELETE, or
//     SQLITE_IOERR_DELETE_NOENT when there is no such file).
// So whatever a dictionary file turns out to be, or becomes while the
// connection is open, a connection on this VFS leaves the dictionary's
// folder as it found it: where SQLite would need a side file (a file in
// write-ahead-log mode, a hot journal) the statement fails instead, which
// the requests answer as an internal error. is_usable_dictionary_file()
// (database/dictionary_file.h) turns the cases it can see beforehand into
// the ordinary open error.
//
// The VFS is registered once per process on the first call (thread-safe), is
// never the default, and lives until the process ends. Returns its name, to
// pass to sqlite3_open_v2.
#pragma once

namespace orzu {

inline constexpr char kReadOnlyVfsName[] = "orzu-read-only";

const char* read_only_vfs_name();

}  // namespace orzu
