#include "database/dictionary_file.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "database/read_only_vfs.h"
#include "text/utf16.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace orzu {
namespace {

constexpr unsigned char kSqliteMagic[] = "SQLite format 3";  // 16 bytes with its NUL
constexpr std::size_t kWriteVersionOffset = 18;
constexpr std::size_t kReadVersionOffset = 19;
constexpr unsigned char kWalVersion = 2;

bool is_separator(char16_t c) { return c == u'\\' || c == u'/'; }

char16_t ascii_upper(char16_t c) { return (c >= u'a' && c <= u'z') ? c - u'a' + u'A' : c; }

bool equals_ignoring_ascii_case(std::u16string_view text, std::u16string_view upper_name) {
  return text.size() == upper_name.size() &&
         std::equal(text.begin(), text.end(), upper_name.begin(),
                    [](char16_t a, char16_t b) { return ascii_upper(a) == b; });
}

// \\.\, \\?\ (Win32 device and "no parsing" namespaces) and \??\ (the
// object manager's), with either slash, also when nothing follows.
bool has_device_namespace_prefix(std::u16string_view path) {
  const auto ends_prefix_at = [&path](std::size_t i) {
    return i == path.size() || is_separator(path[i]);
  };
  if (path.size() >= 3 && is_separator(path[0]) && is_separator(path[1]) &&
      (path[2] == u'.' || path[2] == u'?')) {
    return ends_prefix_at(3);
  }
  return path.size() >= 3 && is_separator(path[0]) && path[1] == u'?' && path[2] == u'?' &&
         ends_prefix_at(3);
}

// The name Windows compares with the device names: the last part of the
// path (after any drive), cut at its first '.' or ':', without trailing
// blanks.
std::u16string_view device_candidate(std::u16string_view path) {
  std::size_t start = 0;
  for (std::size_t i = 0; i < path.size(); ++i) {
    if (is_separator(path[i])) start = i + 1;
  }
  if (start == 0 && path.size() >= 2 && path[1] == u':') start = 2;
  std::u16string_view name = path.substr(start);
  name = name.substr(0, name.find_first_of(u".:"));
  while (!name.empty() && name.back() == u' ') name.remove_suffix(1);
  return name;
}

bool is_reserved_device_name(std::u16string_view name) {
  for (const std::u16string_view fixed : {u"CON", u"PRN", u"AUX", u"NUL", u"CONIN$", u"CONOUT$"}) {
    if (equals_ignoring_ascii_case(name, fixed)) return true;
  }
  if (name.size() != 4) return false;
  const std::u16string_view stem = name.substr(0, 3);
  if (!equals_ignoring_ascii_case(stem, u"COM") && !equals_ignoring_ascii_case(stem, u"LPT")) {
    return false;
  }
  const char16_t number = name[3];
  // Windows also takes the superscript digits one to three for port numbers.
  return (number >= u'1' && number <= u'9') || number == u'\u00B9' || number == u'\u00B2' ||
         number == u'\u00B3';
}

// The opened files of the process, by identity and by connection name. An
// entry is removed by the file's destructor, under the same lock.
struct Registry {
  std::mutex mutex;
  std::map<FileIdentity, std::weak_ptr<OpenedDictionaryFile>> by_identity;
  std::map<std::string, std::weak_ptr<OpenedDictionaryFile>, std::less<>> by_name;
};

Registry& registry() {
  static Registry* const instance = new Registry;  // never destroyed: used until the process ends
  return *instance;
}

std::shared_ptr<OpenedDictionaryFile> find_by_identity(const FileIdentity& identity) {
  const std::lock_guard lock(registry().mutex);
  const auto found = registry().by_identity.find(identity);
  return found == registry().by_identity.end() ? nullptr : found->second.lock();
}

// Makes the opened file for a handle just opened, unless the file is known
// already: then the known one, and the new handle is closed by `discard`.
template <typename Discard>
std::shared_ptr<OpenedDictionaryFile> register_file(OpenedDictionaryFile::NativeHandle handle,
                                                    const FileIdentity& identity,
                                                    std::string path_utf8, Discard discard) {
  const std::lock_guard lock(registry().mutex);
  if (auto known = registry().by_identity[identity].lock()) {
    discard(handle);
    return known;
  }
  auto file = std::make_shared<OpenedDictionaryFile>(handle, identity, std::move(path_utf8));
  registry().by_identity[identity] = file;
  registry().by_name[file->connection_name()] = file;
  return file;
}

bool side_files_absent(std::u16string_view path);

#if defined(_WIN32)

std::wstring wide_path(std::u16string_view path) { return std::wstring(path.begin(), path.end()); }

bool side_file_absent(const std::wstring& name) {
  if (GetFileAttributesW(name.c_str()) != INVALID_FILE_ATTRIBUTES) return false;
  const DWORD error = GetLastError();
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

void close_native(OpenedDictionaryFile::NativeHandle handle) { CloseHandle(handle); }

std::shared_ptr<OpenedDictionaryFile> open_plain_file(std::u16string_view path) {
  if (is_windows_device_path(path)) return nullptr;
  const std::wstring name = wide_path(path);
  // The attributes come from the directory entry: nothing is opened yet.
  WIN32_FILE_ATTRIBUTE_DATA attributes;
  if (!GetFileAttributesExW(name.c_str(), GetFileExInfoStandard, &attributes)) return nullptr;
  if ((attributes.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) != 0) {
    return nullptr;
  }
  // No FILE_SHARE_DELETE: while the process holds the file, it cannot be
  // renamed away or removed, so the path keeps naming it for every
  // connection (SQLite's own handles do not share delete either).
  const HANDLE handle = CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return nullptr;
  BY_HANDLE_FILE_INFORMATION information;
  if (GetFileType(handle) != FILE_TYPE_DISK || !GetFileInformationByHandle(handle, &information)) {
    CloseHandle(handle);
    return nullptr;
  }
  const FileIdentity identity{
      information.dwVolumeSerialNumber,
      (uint64_t{information.nFileIndexHigh} << 32) | information.nFileIndexLow};
  return register_file(handle, identity, utf16_to_utf8(path), close_native);
}

bool side_files_absent(std::u16string_view path) {
  for (const std::string_view suffix : kSideFileSuffixes) {
    std::wstring name = wide_path(path);
    name.append(suffix.begin(), suffix.end());
    if (!side_file_absent(name)) return false;
  }
  return true;
}

#else

void close_native(OpenedDictionaryFile::NativeHandle descriptor) { close(descriptor); }

// Closing any descriptor of a file drops the process's locks on it, which
// SQLite's connections of other objects may be holding: a descriptor opened
// for a file that turns out to be registered already is kept open instead,
// until the process ends. (Only a race between two first opens of one file,
// or a file replaced during the check, makes one.)
void keep_open(OpenedDictionaryFile::NativeHandle descriptor) {
  static std::mutex mutex;
  static auto* const kept = new std::vector<int>;
  const std::lock_guard lock(mutex);
  kept->push_back(descriptor);
}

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

#endif

}  // namespace

bool header_says_wal_mode(std::span<const unsigned char> first_bytes) {
  if (first_bytes.size() <= kReadVersionOffset) return false;
  if (!std::equal(std::begin(kSqliteMagic), std::end(kSqliteMagic), first_bytes.begin())) {
    return false;
  }
  return first_bytes[kWriteVersionOffset] == kWalVersion ||
         first_bytes[kReadVersionOffset] == kWalVersion;
}

bool is_windows_device_path(std::u16string_view path) {
  return has_device_namespace_prefix(path) || is_reserved_device_name(device_candidate(path));
}

#if defined(_WIN32)

OpenedDictionaryFile::OpenedDictionaryFile(NativeHandle handle, FileIdentity identity,
                                           std::string path_utf8)
    : handle_(handle),
      identity_(identity),
      path_utf8_(std::move(path_utf8)),
      connection_name_(path_utf8_),
      page_cache_(kSharedPageCacheBytes) {}

bool OpenedDictionaryFile::new_reader_must_wait() const { return false; }

long OpenedDictionaryFile::read_at(int64_t offset, std::span<unsigned char> out) const {
  OVERLAPPED position{};
  position.Offset = static_cast<DWORD>(offset);
  position.OffsetHigh = static_cast<DWORD>(static_cast<uint64_t>(offset) >> 32);
  DWORD read = 0;
  if (!ReadFile(handle_, out.data(), static_cast<DWORD>(out.size()), &read, &position)) {
    return GetLastError() == ERROR_HANDLE_EOF ? 0 : -1;
  }
  return static_cast<long>(read);
}

#else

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

}  // namespace

OpenedDictionaryFile::OpenedDictionaryFile(NativeHandle handle, FileIdentity identity,
                                           std::string path_utf8)
    : handle_(handle),
      identity_(identity),
      path_utf8_(std::move(path_utf8)),
      connection_name_(descriptor_name(handle, path_utf8_)),
      page_cache_(kSharedPageCacheBytes) {}

bool OpenedDictionaryFile::new_reader_must_wait() const {
  // SQLite's unix VFS lets a connection share the lock its process already
  // holds without looking at the file, so a process whose requests overlap
  // would never meet a writer's pending lock and could hold it off for
  // ever. Asking the file (the lock another process holds there) puts a new
  // request behind the writer, as a reader in a process of its own would be.
  if (readers_inside_.load(std::memory_order_relaxed) == 0) return false;
  struct flock probe {};
  probe.l_type = F_RDLCK;
  probe.l_whence = SEEK_SET;
  probe.l_start = kPendingByte;
  probe.l_len = 1;
  if (fcntl(handle_, F_GETLK, &probe) != 0) return false;
  return probe.l_type != F_UNLCK;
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

#endif

OpenedDictionaryFile::~OpenedDictionaryFile() {
  {
    const std::lock_guard lock(registry().mutex);
    // Only this file's own entries: a newer file may have taken the name.
    const auto by_identity = registry().by_identity.find(identity_);
    if (by_identity != registry().by_identity.end() && by_identity->second.expired()) {
      registry().by_identity.erase(by_identity);
    }
    const auto by_name = registry().by_name.find(connection_name_);
    if (by_name != registry().by_name.end() && by_name->second.expired()) {
      registry().by_name.erase(by_name);
    }
  }
  close_native(handle_);
}

std::shared_ptr<OpenedDictionaryFile> OpenedDictionaryFile::find_by_connection_name(
    std::string_view name) {
  const std::lock_guard lock(registry().mutex);
  const auto found = registry().by_name.find(name);
  return found == registry().by_name.end() ? nullptr : found->second.lock();
}

DictionaryFileOpening open_dictionary_file(std::u16string_view path) {
  if (path.empty()) return {};
  std::shared_ptr<OpenedDictionaryFile> file = open_plain_file(path);
  if (file == nullptr) return {};
  std::array<unsigned char, kDictionaryHeaderBytes> header{};
  const long header_size = file->read_at(0, header);
  if (header_size < 0) return {};
  if (header_says_wal_mode(std::span(header.data(), static_cast<std::size_t>(header_size)))) {
    return {};
  }
  if (!side_files_absent(path)) return {DictionaryFileCheck::side_files, nullptr};
  return {DictionaryFileCheck::usable, std::move(file)};
}

bool is_usable_dictionary_file(std::u16string_view path) {
  return open_dictionary_file(path).check == DictionaryFileCheck::usable;
}

}  // namespace orzu
