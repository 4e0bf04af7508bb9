#include "database/dictionary_file.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#if defined(_WIN32)
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "text/utf16.h"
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

#if defined(_WIN32)

std::wstring wide_path(std::u16string_view path) { return std::wstring(path.begin(), path.end()); }

bool side_file_absent(const std::wstring& name) {
  if (GetFileAttributesW(name.c_str()) != INVALID_FILE_ATTRIBUTES) return false;
  const DWORD error = GetLastError();
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

class FileHandle {
 public:
  explicit FileHandle(HANDLE handle) : handle_(handle) {}
  ~FileHandle() {
    if (valid()) CloseHandle(handle_);
  }
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }
  HANDLE get() const { return handle_; }

 private:
  HANDLE handle_;
};

bool is_plain_file_with_header(std::u16string_view path,
                               std::array<unsigned char, kDictionaryHeaderBytes>& header,
                               std::size_t& header_size) {
  if (is_windows_device_path(path)) return false;
  const std::wstring name = wide_path(path);
  // The attributes come from the directory entry: nothing is opened yet.
  WIN32_FILE_ATTRIBUTE_DATA attributes;
  if (!GetFileAttributesExW(name.c_str(), GetFileExInfoStandard, &attributes)) return false;
  if ((attributes.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) != 0) {
    return false;
  }
  const FileHandle file(CreateFileW(name.c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid() || GetFileType(file.get()) != FILE_TYPE_DISK) return false;
  DWORD read = 0;
  if (!ReadFile(file.get(), header.data(), static_cast<DWORD>(header.size()), &read, nullptr)) {
    return false;
  }
  header_size = read;
  return true;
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

class FileDescriptor {
 public:
  explicit FileDescriptor(int descriptor) : descriptor_(descriptor) {}
  ~FileDescriptor() {
    if (valid()) close(descriptor_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  bool valid() const { return descriptor_ >= 0; }
  int get() const { return descriptor_; }

 private:
  int descriptor_;
};

bool is_plain_file_with_header(std::u16string_view path,
                               std::array<unsigned char, kDictionaryHeaderBytes>& header,
                               std::size_t& header_size) {
  const std::string name = utf16_to_utf8(path);
  if (name.empty() || name.find('\0') != std::string::npos) return false;
  // stat() reads the inode without opening the file, so a FIFO cannot hold it.
  struct stat before;
  if (stat(name.c_str(), &before) != 0 || !S_ISREG(before.st_mode)) return false;
  // O_NONBLOCK: should a FIFO or a device take the file's place between the
  // two calls, opening it still returns at once (and fstat then refuses it).
  const FileDescriptor file(open(name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!file.valid()) return false;
  struct stat opened;
  if (fstat(file.get(), &opened) != 0 || !S_ISREG(opened.st_mode) ||
      opened.st_dev != before.st_dev || opened.st_ino != before.st_ino) {
    return false;
  }
  header_size = 0;
  while (header_size < header.size()) {
    const ssize_t got = read(file.get(), header.data() + header_size, header.size() - header_size);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return false;
    if (got == 0) break;
    header_size += static_cast<std::size_t>(got);
  }
  return true;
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

bool is_usable_dictionary_file(std::u16string_view path) {
  if (path.empty()) return false;
  std::array<unsigned char, kDictionaryHeaderBytes> header{};
  std::size_t header_size = 0;
  if (!is_plain_file_with_header(path, header, header_size)) return false;
  if (header_says_wal_mode(std::span(header.data(), header_size))) return false;
  return side_files_absent(path);
}

}  // namespace orzu
