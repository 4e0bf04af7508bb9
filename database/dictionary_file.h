// open_dictionary_file: a dictionary file that the read-only connection may
// open, held open by the process for as long as anything uses it; and
// is_usable_dictionary_file, the same check alone. Both decide without
// blocking and without writing anything.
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
//     write or delete files in the dictionary's folder. This one is a
//     passing state (a writer's journal lives as long as its transaction),
//     told apart from the others so that the caller may try again later.
// A file that is not an SQLite database at all is usable here: the
// connection opens it and its first statement fails, as before.
//
// The check asks for the file's type without opening it, then opens it for
// reading with O_NONBLOCK (so a FIFO put in its place meanwhile cannot hold
// the call) to read its first bytes. A path that cannot be examined (missing,
// no permission, a bad name) is not usable. Nothing is created or changed.
//
// The opened file (OpenedDictionaryFile) is the file that the path named at
// that moment, whatever happens to the path afterwards: every connection
// opened on its connection_name() reads that same file, also after the path
// has been replaced by a rename or removed (Linux: the name is that of the
// process's own descriptor of it, /proc/self/fd/N, and the read-only VFS
// opens it as a copy of that descriptor, without looking at any path;
// Windows: the path, and the file is held open without delete sharing, so it
// cannot be renamed or removed while in use). The process keeps one OpenedDictionaryFile per file (by
// device and file number): objects that open the same file share it, its
// descriptor and its page cache (database/shared_page_cache.h, at most
// shared_page_cache_bytes_from_environment()), and it is closed when the
// last user lets it go.
// Keeping one descriptor per file matters on Linux, where closing any
// descriptor of a file drops every lock the process holds on it.
//
// Thread-safe; the registry of opened files is the only shared state.
#pragma once

#include <atomic>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "database/shared_page_cache.h"

namespace orzu {

class SharedLockLease;  // database/shared_lock_lease.h
class SideFileFolder;   // the POSIX half's

// The side files SQLite keeps beside a database, by the suffix added to its
// path.
inline constexpr std::string_view kSideFileSuffixes[] = {"-wal", "-shm", "-journal"};

// How many leading bytes of the file the check reads (the SQLite header).
inline constexpr std::size_t kDictionaryHeaderBytes = 100;

// Which file, whatever its names: device and file number.
struct FileIdentity {
  uint64_t device = 0;
  uint64_t file = 0;
  auto operator<=>(const FileIdentity&) const = default;
};

class OpenedDictionaryFile {
 public:
  ~OpenedDictionaryFile();
  OpenedDictionaryFile(const OpenedDictionaryFile&) = delete;
  OpenedDictionaryFile& operator=(const OpenedDictionaryFile&) = delete;

  // The name to give sqlite3_open_v2 (on the read-only VFS) for this file.
  const std::string& connection_name() const { return connection_name_; }
  // The path it was found at (UTF-8), beside which its side files lie.
  const std::string& path_utf8() const { return path_utf8_; }
  const FileIdentity& identity() const { return identity_; }
  SharedPageCache& page_cache() const { return page_cache_; }

  // Whether a read transaction about to begin must wait: a writer of another
  // process is waiting for the readers to let the file go (it holds
  // SQLite's pending lock) while readers of this process hold their shared
  // lock (SQLite's unix VFS would let the new one share theirs without
  // looking). With no reader of the process inside, SQLite's own locking
  // meets the writer, and nothing is asked. Always false on Windows, whose
  // locks already make every new reader wait for such a writer.
  // A writer found waiting also makes the process give back the lock it
  // keeps between requests (see below).
  bool new_reader_must_wait() const;
  // The VFS counts the connections of the process holding their shared
  // lock: one has taken it (with no writer waiting), one is about to drop it,
  // one has. On Linux the process keeps the lock a moment after the last
  // one drops it, so that the next request need not take it from the system
  // again (database/shared_lock_lease.h); a lease held counts as a reader
  // inside.
  void reader_entered();
  void reader_leaving();
  void reader_left() { readers_inside_.fetch_sub(1, std::memory_order_relaxed); }

#if !defined(_WIN32)
  // A new descriptor of the same open file (at least 3, closed on exec), or
  // -1: what opening connection_name() gives a connection.
  int duplicate_descriptor() const;
#endif

  // Whether the side file with that suffix (one of kSideFileSuffixes)
  // exists beside the file, as SQLite's own look asks it (anything but an
  // empty regular file), looked up in the folder the path named when the
  // file was opened; nothing when that cannot be asked (Windows, or a
  // folder that could not be held open): then ask by the path.
  std::optional<bool> side_file_exists(std::string_view suffix) const;

  // Reads up to out.size() bytes at `offset`; how many were read, or -1.
  long read_at(int64_t offset, std::span<unsigned char> out) const;

  // The opened file whose connection_name() is `name`, if any still lives.
  static std::shared_ptr<OpenedDictionaryFile> find_by_connection_name(std::string_view name);

#if defined(_WIN32)
  using NativeHandle = void*;
#else
  using NativeHandle = int;
#endif

  // For the registry only (see open_dictionary_file).
  OpenedDictionaryFile(NativeHandle handle, FileIdentity identity, std::string path_utf8);

 private:
  NativeHandle handle_;
  FileIdentity identity_;
  std::string path_utf8_;
  std::string connection_name_;
  mutable SharedPageCache page_cache_;
  std::atomic<int> readers_inside_{0};
  // When new_reader_must_wait() last asked the file and found no writer
  // (steady-clock ticks).
  mutable std::atomic<int64_t> no_writer_seen_at_{INT64_MIN / 2};
  std::shared_ptr<SharedLockLease> lease_;  // Linux, when connections copy the descriptor
  std::shared_ptr<const SideFileFolder> side_file_folder_;  // POSIX, when it could be opened
};

enum class DictionaryFileCheck {
  usable,
  side_files,  // the file is fine, but a side file lies beside it
  unusable,
};

struct DictionaryFileOpening {
  DictionaryFileCheck check = DictionaryFileCheck::unusable;
  std::shared_ptr<OpenedDictionaryFile> file;  // set when usable
};

DictionaryFileOpening open_dictionary_file(std::u16string_view path);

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
