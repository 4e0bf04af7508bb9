// The Windows half of the dictionary file (database/dictionary_file_platform.h):
// a handle without delete sharing, so the path keeps naming the file while
// the process holds it; reads at an offset with ReadFile.
#include <windows.h>

#include <string>
#include <utility>

#include "database/dictionary_file_platform.h"
#include "text/utf16.h"

namespace orzu {
namespace dictionary_file_platform {
namespace {

std::wstring wide_path(std::u16string_view path) { return std::wstring(path.begin(), path.end()); }

bool side_file_absent(const std::wstring& name) {
  if (GetFileAttributesW(name.c_str()) != INVALID_FILE_ATTRIBUTES) return false;
  const DWORD error = GetLastError();
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

}  // namespace

void close_native(NativeHandle handle) { CloseHandle(handle); }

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

}  // namespace dictionary_file_platform

OpenedDictionaryFile::OpenedDictionaryFile(NativeHandle handle, FileIdentity identity,
                                           std::string path_utf8)
    : handle_(handle),
      identity_(identity),
      path_utf8_(std::move(path_utf8)),
      connection_name_(path_utf8_),
      page_cache_(shared_page_cache_bytes_from_environment()) {}

bool OpenedDictionaryFile::new_reader_must_wait() const { return false; }

// Windows locks each handle on its own: nothing is shared, and nothing kept.
void OpenedDictionaryFile::reader_entered() {
  readers_inside_.fetch_add(1, std::memory_order_relaxed);
}
void OpenedDictionaryFile::reader_leaving() {}

std::optional<bool> OpenedDictionaryFile::side_file_exists(std::string_view /*suffix*/) const {
  return std::nullopt;
}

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

}  // namespace orzu
