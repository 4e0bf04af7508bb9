#include "component/database_location.h"

#include <windows.h>

#include <cwchar>
#include <optional>

#include "component/module_state.h"
#include "database/database_path.h"

namespace orzu {

namespace {

constexpr DWORD kEnvironmentBufferUnits = 260;
constexpr DWORD kSettingBufferUnits = 260;
constexpr wchar_t kSettingKey[] = L"SOFTWARE\\Velmora\\ORZU";
constexpr wchar_t kSettingValue[] = L"DictionaryPath";

std::u16string to_u16(const std::wstring& text) { return std::u16string(text.begin(), text.end()); }

std::optional<std::u16string> database_path_variable() {
  wchar_t buffer[kEnvironmentBufferUnits] = {};
  const DWORD count =
      GetEnvironmentVariableW(L"VELMORAORZU_DB_PATH", buffer, kEnvironmentBufferUnits);
  // 0: missing or empty; 260 or more: too long for the buffer, which then
  // holds nothing usable.
  if (count < 1 || count > kWindowsEnvironmentLimit) return std::nullopt;
  return to_u16(std::wstring(buffer, wcsnlen(buffer, count)));
}

std::optional<std::u16string> installed_dictionary_setting() {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kSettingKey, 0, KEY_QUERY_VALUE | KEY_WOW64_64KEY, &key) !=
      ERROR_SUCCESS) {
    return std::nullopt;
  }
  wchar_t buffer[kSettingBufferUnits] = {};
  DWORD size = sizeof buffer;
  // RegGetValueW adds the terminating NUL that a stored string may lack, and
  // fails with ERROR_MORE_DATA when the value does not fit.
  const LSTATUS status =
      RegGetValueW(key, nullptr, kSettingValue, RRF_RT_REG_SZ, nullptr, buffer, &size);
  RegCloseKey(key);
  if (status != ERROR_SUCCESS) return std::nullopt;
  return to_u16(std::wstring(buffer, wcsnlen(buffer, kSettingBufferUnits)));
}

bool file_exists(const std::u16string& path) {
  const std::wstring wide(path.begin(), path.end());
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

}  // namespace

std::u16string windows_database_path() {
  DatabasePathInputs inputs;
  inputs.module_file_name = to_u16(module_file_name());
  inputs.environment_value = database_path_variable();
  inputs.environment_limit = kWindowsEnvironmentLimit;
  inputs.separator = u'\\';
  inputs.installed_value = installed_dictionary_setting();
  inputs.file_exists = file_exists;
  return database_path(inputs);
}

}  // namespace orzu
