#include "database/read_only_vfs.h"

#include <sqlite3.h>

#include <algorithm>
#include <cassert>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "database/dictionary_file.h"

namespace orzu {
namespace {

constexpr int kTemporaryFileKinds = SQLITE_OPEN_TEMP_DB | SQLITE_OPEN_TEMP_JOURNAL |
                                    SQLITE_OPEN_TRANSIENT_DB | SQLITE_OPEN_SUBJOURNAL;

sqlite3_vfs* base_of(sqlite3_vfs* vfs) { return static_cast<sqlite3_vfs*>(vfs->pAppData); }

// Every file this VFS opens: its own methods first (as SQLite requires of an
// sqlite3_file), the base VFS's file after it. For the main file of an
// opened dictionary (dictionary_file.h) it also holds that file, whose page
// cache and lock probe the reads and locks go through; for any other file
// (a private temporary file, a database not opened through
// open_dictionary_file) every call goes straight to the base.
struct WrappedFile {
  sqlite3_file methods;  // must stay first
  std::shared_ptr<OpenedDictionaryFile> dictionary;
  sqlite3_file* base;
  bool holds_shared_lock = false;  // counted in dictionary's readers inside
};

constexpr std::size_t kBaseOffset = (sizeof(WrappedFile) + 15) / 16 * 16;

WrappedFile& wrapped(sqlite3_file* file) { return *reinterpret_cast<WrappedFile*>(file); }
sqlite3_file* base_file(sqlite3_file* file) { return wrapped(file).base; }

int close_file(sqlite3_file* file) {
  sqlite3_file* base = base_file(file);
  if (wrapped(file).holds_shared_lock) wrapped(file).dictionary->reader_left();
  const int result = base->pMethods != nullptr ? base->pMethods->xClose(base) : SQLITE_OK;
  wrapped(file).~WrappedFile();
  return result;
}

// A read that holds the change counter (a transaction's first look at the
// file, or page 1) always comes from the file and tells the cache which
// state of the file it is; every other block is looked up in the cache
// first. Nothing is ever mapped: a file cut short under a reader makes its
// reads come up short (SQLite's short-read error), never a signal.
int read_file(sqlite3_file* file, void* out, int amount, sqlite3_int64 offset) {
  sqlite3_file* base = base_file(file);
  OpenedDictionaryFile* dictionary = wrapped(file).dictionary.get();
  if (dictionary == nullptr || amount <= 0) return base->pMethods->xRead(base, out, amount, offset);
  const std::span<unsigned char> bytes(static_cast<unsigned char*>(out),
                                       static_cast<std::size_t>(amount));
  SharedPageCache& cache = dictionary->page_cache();
  constexpr int64_t kCounterStart = SharedPageCache::kChangeCounterOffset;
  constexpr int64_t kCounterEnd = kCounterStart + SharedPageCache::kChangeCounterBytes;
  const bool holds_counter = offset < kCounterEnd && offset + amount > kCounterStart;
  if (!holds_counter && cache.read(offset, bytes)) return SQLITE_OK;
  const int result = base->pMethods->xRead(base, out, amount, offset);
  if (result != SQLITE_OK) return result;
  if (!holds_counter) {
    cache.store(offset, bytes);
  } else if (offset <= kCounterStart && offset + amount >= kCounterEnd) {
    cache.observe_change_counter(
        bytes.subspan(static_cast<std::size_t>(kCounterStart - offset))
            .first<SharedPageCache::kChangeCounterBytes>());
  }
  return SQLITE_OK;
}

int write_file(sqlite3_file* file, const void* data, int amount, sqlite3_int64 offset) {
  sqlite3_file* base = base_file(file);
  return base->pMethods->xWrite(base, data, amount, offset);
}
int truncate_file(sqlite3_file* file, sqlite3_int64 size) {
  sqlite3_file* base = base_file(file);
  return base->pMethods->xTruncate(base, size);
}
int sync_file(sqlite3_file* file, int flags) {
  sqlite3_file* base = base_file(file);
  return base->pMethods->xSync(base, flags);
}
int file_size(sqlite3_file* file, sqlite3_int64* size) {
  sqlite3_file* base = base_file(file);
  return base->pMethods->xFileSize(base, size);
}
// A read transaction begins with the shared lock: refused (busy, so that
// the connection's busy handler waits and tries again) while a writer of
// another process waits for the readers to finish.
int lock_file(sqlite3_file* file, int level) {
  sqlite3_file* base = base_file(file);
  WrappedFile& wrapper = wrapped(file);
  OpenedDictionaryFile* dictionary = wrapper.dictionary.get();
  const bool entering = level == SQLITE_LOCK_SHARED && dictionary != nullptr &&
                        !wrapper.holds_shared_lock;
  if (entering && dictionary->new_reader_must_wait()) return SQLITE_BUSY;
  const int result = base->pMethods->xLock(base, level);
  if (entering && result == SQLITE_OK) {
    wrapper.holds_shared_lock = true;
    dictionary->reader_entered();
  }
  return result;
}
int unlock_file(sqlite3_file* file, int level) {
  sqlite3_file* base = base_file(file);
  WrappedFile& wrapper = wrapped(file);
  const bool leaving = level == SQLITE_LOCK_NONE && wrapper.holds_shared_lock;
  if (leaving) wrapper.dictionary->reader_leaving();  // while the lock is still held
  const int result = base->pMethods->xUnlock(base, level);
  if (leaving) {
    wrapper.holds_shared_lock = false;
    wrapper.dictionary->reader_left();
  }
  return result;
}
int check_reserved_lock(sqlite3_file* file, int* reserved) {
  sqlite3_file* base = base_file(file);
  return base->pMethods->xCheckReservedLock(base, reserved);
}
int file_control(sqlite3_file* file, int operation, void* argument) {
  sqlite3_file* base = base_file(file);
  return base->pMethods->xFileControl(base, operation, argument);
}
int sector_size(sqlite3_file* file) {
  sqlite3_file* base = base_file(file);
  return base->pMethods->xSectorSize(base);
}
int device_characteristics(sqlite3_file* file) {
  sqlite3_file* base = base_file(file);
  return base->pMethods->xDeviceCharacteristics(base);
}

// Version 1: no shared memory (no WAL) and no memory mapping, whatever the
// connection asks for.
sqlite3_io_methods make_wrapped_methods() {
  sqlite3_io_methods methods{};
  methods.iVersion = 1;
  methods.xClose = close_file;
  methods.xRead = read_file;
  methods.xWrite = write_file;
  methods.xTruncate = truncate_file;
  methods.xSync = sync_file;
  methods.xFileSize = file_size;
  methods.xLock = lock_file;
  methods.xUnlock = unlock_file;
  methods.xCheckReservedLock = check_reserved_lock;
  methods.xFileControl = file_control;
  methods.xSectorSize = sector_size;
  methods.xDeviceCharacteristics = device_characteristics;
  return methods;
}
const sqlite3_io_methods kWrappedMethods = make_wrapped_methods();

int open_file(sqlite3_vfs* vfs, sqlite3_filename name, sqlite3_file* file, int flags,
              int* out_flags) {
  sqlite3_vfs* base = base_of(vfs);
  file->pMethods = nullptr;  // what SQLite expects of a failed open
  std::shared_ptr<OpenedDictionaryFile> dictionary;
  if ((flags & SQLITE_OPEN_MAIN_DB) != 0) {
    flags = (flags & ~(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)) | SQLITE_OPEN_READONLY;
    if (name != nullptr) dictionary = OpenedDictionaryFile::find_by_connection_name(name);
  } else if ((flags & kTemporaryFileKinds) == 0) {
    return SQLITE_CANTOPEN;
  }
  sqlite3_file* base_part =
      reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(file) + kBaseOffset);
  base_part->pMethods = nullptr;
  const int result = base->xOpen(base, name, base_part, flags, out_flags);
  if (result != SQLITE_OK) {
    // The base may still want its half-made file closed.
    if (base_part->pMethods != nullptr) base_part->pMethods->xClose(base_part);
    return result;
  }
  new (file) WrappedFile{{&kWrappedMethods}, std::move(dictionary), base_part, false};
  return SQLITE_OK;
}

// A side file of an opened dictionary, asked for by its connection name and
// the side file's suffix.
struct SideFile {
  std::shared_ptr<OpenedDictionaryFile> dictionary;  // none: not such a name
  std::string_view suffix;
};

SideFile side_file_of(const char* name) {
  const std::string_view text(name);
  for (const std::string_view suffix : kSideFileSuffixes) {
    if (text.size() <= suffix.size() || !text.ends_with(suffix)) continue;
    auto dictionary = OpenedDictionaryFile::find_by_connection_name(
        text.substr(0, text.size() - suffix.size()));
    if (dictionary != nullptr) return {std::move(dictionary), suffix};
  }
  return {};
}

int delete_file(sqlite3_vfs* vfs, const char* name, int /*sync_directory*/) {
  sqlite3_vfs* base = base_of(vfs);
  int exists = 0;
  if (base->xAccess(base, name, SQLITE_ACCESS_EXISTS, &exists) == SQLITE_OK && exists == 0) {
    return SQLITE_IOERR_DELETE_NOENT;
  }
  return SQLITE_IOERR_DELETE;
}

// The side files of an opened dictionary are looked for beside its path:
// SQLite must still see a writer's hot journal there. Whether one exists
// (asked twice at the start of every read transaction) is asked of the
// dictionary's folder when it can tell.
int access(sqlite3_vfs* vfs, const char* name, int flags, int* result) {
  sqlite3_vfs* base = base_of(vfs);
  const SideFile side = side_file_of(name);
  if (side.dictionary == nullptr) return base->xAccess(base, name, flags, result);
  if (flags == SQLITE_ACCESS_EXISTS) {
    if (const std::optional<bool> exists = side.dictionary->side_file_exists(side.suffix)) {
      *result = *exists ? 1 : 0;
      return SQLITE_OK;
    }
  }
  const std::string path = side.dictionary->path_utf8() + std::string(side.suffix);
  return base->xAccess(base, path.c_str(), flags, result);
}
// An opened dictionary's connection name stays as it is: resolving it (on
// Linux a link under /proc) would lead back to the path, which may name
// another file by now.
int full_pathname(sqlite3_vfs* vfs, const char* name, int size, char* out) {
  const std::string_view text(name);
  if (OpenedDictionaryFile::find_by_connection_name(text) != nullptr) {
    if (text.size() + 1 > static_cast<std::size_t>(size)) return SQLITE_CANTOPEN;
    std::memcpy(out, name, text.size() + 1);
    return SQLITE_OK;
  }
  return base_of(vfs)->xFullPathname(base_of(vfs), name, size, out);
}
void* dl_open(sqlite3_vfs* vfs, const char* name) {
  return base_of(vfs)->xDlOpen(base_of(vfs), name);
}
void dl_error(sqlite3_vfs* vfs, int size, char* out) {
  base_of(vfs)->xDlError(base_of(vfs), size, out);
}
void (*dl_sym(sqlite3_vfs* vfs, void* handle, const char* symbol))(void) {
  return base_of(vfs)->xDlSym(base_of(vfs), handle, symbol);
}
void dl_close(sqlite3_vfs* vfs, void* handle) { base_of(vfs)->xDlClose(base_of(vfs), handle); }
int randomness(sqlite3_vfs* vfs, int size, char* out) {
  return base_of(vfs)->xRandomness(base_of(vfs), size, out);
}
int sleep(sqlite3_vfs* vfs, int microseconds) {
  return base_of(vfs)->xSleep(base_of(vfs), microseconds);
}
int current_time(sqlite3_vfs* vfs, double* now) {
  return base_of(vfs)->xCurrentTime(base_of(vfs), now);
}
int get_last_error(sqlite3_vfs* vfs, int size, char* out) {
  sqlite3_vfs* base = base_of(vfs);
  return base->xGetLastError != nullptr ? base->xGetLastError(base, size, out) : 0;
}
int current_time_int64(sqlite3_vfs* vfs, sqlite3_int64* now) {
  return base_of(vfs)->xCurrentTimeInt64(base_of(vfs), now);
}

#if !defined(_WIN32)
// The unix VFS opens every file by its name, refusing links. An opened
// dictionary's connection name is taken for what it says, the process's
// descriptor of the file: its connection gets a copy of that descriptor, so
// no path is looked at and no later rename or removal changes what it reads.
// Every other name is opened as before.
using OpenCall = int (*)(const char*, int, int);
OpenCall base_open = nullptr;

int open_descriptor_or_path(const char* name, int flags, int mode) {
  if (name != nullptr) {
    if (const auto dictionary = OpenedDictionaryFile::find_by_connection_name(name)) {
      return dictionary->duplicate_descriptor();
    }
  }
  return base_open(name, flags, mode);
}

bool opens_descriptors = false;

void open_dictionaries_by_descriptor(sqlite3_vfs* base) {
  if (base->iVersion < 3 || base->xGetSystemCall == nullptr) return;
  base_open = reinterpret_cast<OpenCall>(base->xGetSystemCall(base, "open"));
  if (base_open == nullptr) return;
  opens_descriptors =
      base->xSetSystemCall(base, "open",
                           reinterpret_cast<sqlite3_syscall_ptr>(open_descriptor_or_path)) ==
      SQLITE_OK;
}
#endif

sqlite3_vfs make_read_only_vfs(sqlite3_vfs* base) {
  assert(base != nullptr);
  sqlite3_vfs vfs{};
  // Version 2 adds xCurrentTimeInt64; the system-call hooks of version 3
  // are the base VFS's own business.
  vfs.iVersion = std::min(base->iVersion, 2);
  vfs.szOsFile = static_cast<int>(kBaseOffset) + base->szOsFile;
  vfs.mxPathname = base->mxPathname;
  vfs.zName = kReadOnlyVfsName;
  vfs.pAppData = base;
  vfs.xOpen = open_file;
  vfs.xDelete = delete_file;
  vfs.xAccess = access;
  vfs.xFullPathname = full_pathname;
  vfs.xDlOpen = dl_open;
  vfs.xDlError = dl_error;
  vfs.xDlSym = dl_sym;
  vfs.xDlClose = dl_close;
  vfs.xRandomness = randomness;
  vfs.xSleep = sleep;
  vfs.xCurrentTime = current_time;
  vfs.xGetLastError = get_last_error;
  if (vfs.iVersion >= 2) vfs.xCurrentTimeInt64 = current_time_int64;
  return vfs;
}

}  // namespace

namespace {

sqlite3_vfs& registered_vfs() {
  static sqlite3_vfs vfs = [] {
    sqlite3_initialize();
    sqlite3_vfs* base = sqlite3_vfs_find(nullptr);
#if !defined(_WIN32)
    open_dictionaries_by_descriptor(base);
#endif
    return make_read_only_vfs(base);
  }();
  return vfs;
}

}  // namespace

const char* read_only_vfs_name() {
  // Should the registration fail, the name still goes out: opening on a VFS
  // that is not there fails, which is the safe outcome.
  [[maybe_unused]] static const int registered = sqlite3_vfs_register(&registered_vfs(), 0);
  return kReadOnlyVfsName;
}

sqlite3_vfs* read_only_vfs_base() {
  read_only_vfs_name();
  return base_of(&registered_vfs());
}

bool read_only_vfs_opens_descriptors() {
  read_only_vfs_name();  // registration decides it, once, before any open
#if defined(_WIN32)
  return false;
#else
  return opens_descriptors;
#endif
}

}  // namespace orzu
