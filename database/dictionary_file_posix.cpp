// The POSIX half of the dictionary file (database/dictionary_file_platform.h):
// a descriptor opened without blocking, whose /proc/self/fd name the VFS
// opens as a copy of it; reads with pread; the writer's pending lock asked
// of the file itself.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "database/dictionary_file_platform.h"
#include "database/read_only_vfs.h"
#include "database/shared_lock_lease.h"
#include "text/utf16.h"

namespace orzu {
namespace dictionary_file_platform {
namespace {

// Closing any descriptor of a file drops the process's locks on it, which
// SQLite's connections of other objects may be holding: a descriptor opened
// for a file that turns out to be registered already is kept open instead,
// until the process ends. (Only a race between two first opens of one file,
// or a file replaced during the check, makes one.)
void keep_open(NativeHandle descriptor) {
  static std::mutex mutex;
  static auto* const kept = new std::vector<int>;
  const std::lock_guard lock(mutex);
  kept->push_back(descriptor);
}

}  // namespace

void close_native(NativeHandle descriptor) { close(descriptor); }

std::shared_ptr<OpenedDictionaryFile> open_plain_file(std::u16string_view path) {
  const std::string name = utf16_to_utf8(path);
  if (name.empty() || name.find('\0') != std::string::npos) return nullptr;
  // stat() reads the inode without opening the file, so a FIFO cannot hold it.
  struct stat before;
  if (stat(name.c_str(), &before) != 0 || !S_ISREG(before.st_mode)) return nullptr;
  const FileIdentity identity{static_cast<uint64_t>(before.st_dev),
                              static_cast<uint64_t>(before.st_ino)};
  // A file the process holds already is not opened again (see keep_open).
  if (auto known = find_by_identity(identity)) return known;
  // O_NONBLOCK: should a FIFO or a device take the file's place between the
  // two calls, opening it still returns at once (and fstat then refuses it).
  const int descriptor = open(name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (descriptor < 0) return nullptr;
  struct stat opened;
  if (fstat(descriptor, &opened) != 0 || !S_ISREG(opened.st_mode) ||
      opened.st_dev != before.st_dev || opened.st_ino != before.st_ino) {
    // Replaced between the two calls: not usable now.
    const FileIdentity other{static_cast<uint64_t>(opened.st_dev),
                             static_cast<uint64_t>(opened.st_ino)};
    if (find_by_identity(other) != nullptr) {
      keep_open(descriptor);
    } else {
      close(descriptor);
    }
    return nullptr;
  }
  return register_file(descriptor, identity, name, keep_open);
}

bool side_files_absent(std::u16string_view path) {
  const std::string name = utf16_to_utf8(path);
  for (const std::string_view suffix : kSideFileSuffixes) {
    const std::string side = name + std::string(suffix);
    struct stat status;
    if (lstat(side.c_str(), &status) == 0) return false;
    // Only a name that is certainly free counts as absent.
    if (errno != ENOENT) return false;
  }
  return true;
}

}  // namespace dictionary_file_platform

// The folder a dictionary's path named when it was opened, held open, and
// the file's name in it: a side file's look-up walks one name, not the
// whole path, and still finds the folder if it is renamed meanwhile.
class SideFileFolder {
 public:
  static std::shared_ptr<const SideFileFolder> of(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name.empty()) return nullptr;
    const int descriptor = open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) return nullptr;
    return std::shared_ptr<const SideFileFolder>(new SideFileFolder(descriptor, name));
  }
  ~SideFileFolder() { close(descriptor_); }
  SideFileFolder(const SideFileFolder&) = delete;
  SideFileFolder& operator=(const SideFileFolder&) = delete;

  // SQLite's unix VFS counts an empty regular file as absent.
  std::optional<bool> exists(std::string_view suffix) const {
    std::string side = file_name_;
    side.append(suffix);
    struct stat status;
    if (fstatat(descriptor_, side.c_str(), &status, 0) != 0) {
      if (errno == ENOENT || errno == ENOTDIR) return false;
      return std::nullopt;  // let the path say
    }
    return !S_ISREG(status.st_mode) || status.st_size > 0;
  }

 private:
  SideFileFolder(int descriptor, std::string file_name)
      : descriptor_(descriptor), file_name_(std::move(file_name)) {}

  int descriptor_;
  std::string file_name_;
};

namespace {

// The process's name for the open descriptor (the VFS opens it by copying
// the descriptor, so it need not exist on a system without /proc); the path
// when the VFS cannot do that.
std::string descriptor_name(int descriptor, const std::string& path) {
  if (!read_only_vfs_opens_descriptors()) return path;
  return "/proc/self/fd/" + std::to_string(descriptor);
}

// SQLite's lock bytes (the unix VFS's, at the default pending byte).
constexpr off_t kPendingByte = 0x40000000;

// How long a look at the writer's pending lock that found none holds.
constexpr std::chrono::steady_clock::duration kWriterProbeInterval =
    std::chrono::microseconds(100);

}  // namespace

OpenedDictionaryFile::OpenedDictionaryFile(NativeHandle handle, FileIdentity identity,
                                           std::string path_utf8)
    : handle_(handle),
      identity_(identity),
      path_utf8_(std::move(path_utf8)),
      connection_name_(descriptor_name(handle, path_utf8_)),
      page_cache_(shared_page_cache_bytes_from_environment()) {
  // The lease's file is opened by the connections' name, which must name
  // this file and no other: only a copied descriptor does.
  if (read_only_vfs_opens_descriptors()) {
    lease_ = std::make_shared<SharedLockLease>(read_only_vfs_base(), connection_name_);
  }
  side_file_folder_ = SideFileFolder::of(path_utf8_);
}

std::optional<bool> OpenedDictionaryFile::side_file_exists(std::string_view suffix) const {
  if (side_file_folder_ == nullptr) return std::nullopt;
  return side_file_folder_->exists(suffix);
}

bool OpenedDictionaryFile::new_reader_must_wait() const {
  // SQLite's unix VFS lets a connection share the lock its process already
  // holds without looking at the file, so a process whose requests overlap
  // (or that keeps its lock between them) would never meet a writer's
  // pending lock and could hold it off for ever. Asking the file (the lock
  // another process holds there) puts a new request behind the writer, as a
  // reader in a process of its own would be.
  // The answer "no writer" is trusted for kWriterProbeInterval: requests
  // that begin together ask the file once, and a writer that starts waiting
  // meanwhile is met at most that much later (it waits for the running
  // requests anyway). Once a writer has been met, every new request asks.
  const bool lease_held = lease_ != nullptr && lease_->held();
  if (readers_inside_.load(std::memory_order_relaxed) == 0 && !lease_held) return false;
  const int64_t now = std::chrono::steady_clock::now().time_since_epoch().count();
  if (now - no_writer_seen_at_.load(std::memory_order_relaxed) < kWriterProbeInterval.count()) {
    return false;
  }
  struct flock probe {};
  probe.l_type = F_RDLCK;
  probe.l_whence = SEEK_SET;
  probe.l_start = kPendingByte;
  probe.l_len = 1;
  if (fcntl(handle_, F_GETLK, &probe) != 0) return false;
  if (probe.l_type == F_UNLCK) {
    no_writer_seen_at_.store(now, std::memory_order_relaxed);
    return false;
  }
  if (lease_ != nullptr) lease_->writer_waits();
  return true;
}

void OpenedDictionaryFile::reader_entered() {
  readers_inside_.fetch_add(1, std::memory_order_relaxed);
  if (lease_ != nullptr) lease_->no_writer_waits();
}

void OpenedDictionaryFile::reader_leaving() {
  if (lease_ != nullptr) lease_->take_over();
}

int OpenedDictionaryFile::duplicate_descriptor() const {
  return fcntl(handle_, F_DUPFD_CLOEXEC, 3);
}

long OpenedDictionaryFile::read_at(int64_t offset, std::span<unsigned char> out) const {
  std::size_t done = 0;
  while (done < out.size()) {
    const ssize_t got = pread(handle_, out.data() + done, out.size() - done,
                              static_cast<off_t>(offset + static_cast<int64_t>(done)));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return -1;
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
  }
  return static_cast<long>(done);
}

}  // namespace orzu
