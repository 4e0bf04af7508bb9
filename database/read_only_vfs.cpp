#include "database/read_only_vfs.h"

#include <sqlite3.h>

#include <algorithm>
#include <cassert>

namespace orzu {
namespace {

constexpr int kTemporaryFileKinds = SQLITE_OPEN_TEMP_DB | SQLITE_OPEN_TEMP_JOURNAL |
                                    SQLITE_OPEN_TRANSIENT_DB | SQLITE_OPEN_SUBJOURNAL;

sqlite3_vfs* base_of(sqlite3_vfs* vfs) { return static_cast<sqlite3_vfs*>(vfs->pAppData); }

int open_file(sqlite3_vfs* vfs, sqlite3_filename name, sqlite3_file* file, int flags,
              int* out_flags) {
  sqlite3_vfs* base = base_of(vfs);
  if ((flags & SQLITE_OPEN_MAIN_DB) != 0) {
    flags = (flags & ~(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)) | SQLITE_OPEN_READONLY;
    return base->xOpen(base, name, file, flags, out_flags);
  }
  if ((flags & kTemporaryFileKinds) != 0) return base->xOpen(base, name, file, flags, out_flags);
  file->pMethods = nullptr;  // what SQLite expects of a failed open
  return SQLITE_CANTOPEN;
}

int delete_file(sqlite3_vfs* vfs, const char* name, int /*sync_directory*/) {
  sqlite3_vfs* base = base_of(vfs);
  int exists = 0;
  if (base->xAccess(base, name, SQLITE_ACCESS_EXISTS, &exists) == SQLITE_OK && exists == 0) {
    return SQLITE_IOERR_DELETE_NOENT;
  }
  return SQLITE_IOERR_DELETE;
}

int access(sqlite3_vfs* vfs, const char* name, int flags, int* result) {
  return base_of(vfs)->xAccess(base_of(vfs), name, flags, result);
}
int full_pathname(sqlite3_vfs* vfs, const char* name, int size, char* out) {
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

sqlite3_vfs make_read_only_vfs(sqlite3_vfs* base) {
  assert(base != nullptr);
  sqlite3_vfs vfs{};
  // Version 2 adds xCurrentTimeInt64; the system-call hooks of version 3
  // are the base VFS's own business.
  vfs.iVersion = std::min(base->iVersion, 2);
  vfs.szOsFile = base->szOsFile;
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

const char* read_only_vfs_name() {
  // Should the registration fail, the name still goes out: opening on a VFS
  // that is not there fails, which is the safe outcome.
  static sqlite3_vfs vfs = [] {
    sqlite3_initialize();
    return make_read_only_vfs(sqlite3_vfs_find(nullptr));
  }();
  [[maybe_unused]] static const int registered = sqlite3_vfs_register(&vfs, 0);
  return kReadOnlyVfsName;
}

}  // namespace orzu
