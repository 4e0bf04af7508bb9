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
//     SQLITE_IOERR_DELETE_NOENT when there is no such file);
//   - files are never memory-mapped and have no shared memory (the file
//     methods are of version 1, whatever the connection asks for): a file
//     truncated or overwritten under a mapped reader would fault.
// So whatever a dictionary file turns out to be, or becomes while the
// connection is open, a connection on this VFS leaves the dictionary's
// folder as it found it: where SQLite would need a side file (a file in
// write-ahead-log mode, a hot journal) the statement fails instead, which
// the requests answer as a failed look-up. is_usable_dictionary_file()
// (database/dictionary_file.h) turns the cases it can see beforehand into
// the ordinary open error.
//
// A connection opened on the connection_name() of an OpenedDictionaryFile
// (database/dictionary_file.h) reads that file and no other: on Linux the
// name is opened as a copy of the file's descriptor (the unix VFS's "open"
// system call is routed through this VFS for such names, and the name is
// not resolved), so no later rename or removal of the path matters; side
// files are still looked for beside the file's path. Its reads go through
// the file's shared page cache (database/shared_page_cache.h): the read of
// the change counter that begins each read transaction comes from the file
// and tells the cache which state of the file it holds, every other page is
// served from the cache when it is there and kept there when it is read. And
// on Linux, a read transaction that would begin while other connections of
// the process hold their shared lock is refused as busy when a writer of
// another process is waiting for the file (see
// OpenedDictionaryFile::new_reader_must_wait): the connection's busy handler
// then waits for the writer, as a reader in another process would. A
// connection that drops its shared lock first hands it to the file's lease
// (database/shared_lock_lease.h), which keeps it for the process a moment.
// Connections on any other name read as plain read-only connections.
//
// The VFS is registered once per process on the first call (thread-safe), is
// never the default, and lives until the process ends. Returns its name, to
// pass to sqlite3_open_v2.
#pragma once

struct sqlite3_vfs;

namespace orzu {

inline constexpr char kReadOnlyVfsName[] = "orzu-read-only";

const char* read_only_vfs_name();

// Whether connections on an opened dictionary's descriptor name are opened
// as copies of its descriptor (Linux, once the VFS is registered: this call
// registers it). When not, an opened dictionary's connections open its path.
bool read_only_vfs_opens_descriptors();

// The platform's VFS that this one passes its calls to (registering this
// one first): its files share the process's locks with the connections'.
sqlite3_vfs* read_only_vfs_base();

}  // namespace orzu
