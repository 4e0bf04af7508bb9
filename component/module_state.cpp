#include "component/module_state.h"

#include <atomic>
#include <cstdint>

namespace orzu {

namespace {

HMODULE saved_module = nullptr;
std::atomic<int32_t> lock_count{0};
std::atomic<int32_t> object_count{0};

constexpr DWORD kModuleNameBufferUnits = 260;

}  // namespace

void save_module_handle(HMODULE module) { saved_module = module; }

std::wstring module_file_name() {
  wchar_t buffer[kModuleNameBufferUnits] = {};
  const DWORD length = GetModuleFileNameW(saved_module, buffer, kModuleNameBufferUnits);
  return std::wstring(buffer, length);
}

void change_server_lock(bool lock) {
  if (lock) {
    lock_count.fetch_add(1);
  } else {
    lock_count.fetch_sub(1);
  }
}

void count_object_created() { object_count.fetch_add(1); }

void count_object_destroyed() { object_count.fetch_sub(1); }

bool library_can_unload() { return lock_count.load() == 0 && object_count.load() == 0; }

}  // namespace orzu
