// The platform-neutral half of the dictionary file: the checks of a path's
// text and of the header, the registry of opened files and the order of the
// checks. Each platform's half: dictionary_file_posix.cpp,
// dictionary_file_windows.cpp (database/dictionary_file_platform.h).
#include "database/dictionary_file.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <utility>

#include "database/dictionary_file_platform.h"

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

}  // namespace

namespace dictionary_file_platform {

std::shared_ptr<OpenedDictionaryFile> find_by_identity(const FileIdentity& identity) {
  const std::lock_guard lock(registry().mutex);
  const auto found = registry().by_identity.find(identity);
  return found == registry().by_identity.end() ? nullptr : found->second.lock();
}

std::shared_ptr<OpenedDictionaryFile> register_file(NativeHandle handle,
                                                    const FileIdentity& identity,
                                                    std::string path_utf8, DiscardHandle discard) {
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

}  // namespace dictionary_file_platform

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
  // The lease's file goes before the descriptor: closing the last of the
  // process's descriptors of the file drops the locks on it.
  lease_.reset();
  dictionary_file_platform::close_native(handle_);
}

std::shared_ptr<OpenedDictionaryFile> OpenedDictionaryFile::find_by_connection_name(
    std::string_view name) {
  const std::lock_guard lock(registry().mutex);
  const auto found = registry().by_name.find(name);
  return found == registry().by_name.end() ? nullptr : found->second.lock();
}

DictionaryFileOpening open_dictionary_file(std::u16string_view path) {
  if (path.empty()) return {};
  std::shared_ptr<OpenedDictionaryFile> file = dictionary_file_platform::open_plain_file(path);
  if (file == nullptr) return {};
  std::array<unsigned char, kDictionaryHeaderBytes> header{};
  const long header_size = file->read_at(0, header);
  if (header_size < 0) return {};
  if (header_says_wal_mode(std::span(header.data(), static_cast<std::size_t>(header_size)))) {
    return {};
  }
  if (!dictionary_file_platform::side_files_absent(path))
    return {DictionaryFileCheck::side_files, nullptr};
  return {DictionaryFileCheck::usable, std::move(file)};
}

bool is_usable_dictionary_file(std::u16string_view path) {
  return open_dictionary_file(path).check == DictionaryFileCheck::usable;
}

}  // namespace orzu
