#include "component/database_location.h"

#include <windows.h>

#include <cwchar>
#include <optional>

#include "component/module_state.h"
#include "database/database_path.h"

namespace orzu {

namespace {

constexpr DWORD kEnvironmentBufferUnits = 260;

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

}  // namespace

std::u16string windows_database_path() {
  DatabasePathInputs inputs;
  inputs.module_file_name = to_u16(module_file_name());
  inputs.environment_value = database_path_variable();
  inputs.environment_limit = kWindowsEnvironmentLimit;
  inputs.separator = u'\\';
  return database_path(inputs);
}

}  // namespace orzu
