#include "component/registration.h"

#include <objbase.h>
#include <olectl.h>

#include <vector>

#include "component/identifiers.h"
#include "component/module_state.h"

namespace orzu {

namespace {

constexpr wchar_t kKeyPrefix[] = L"Software\\Classes\\";

enum class OnFailure { stop, go_on };

struct LayoutValue {
  std::wstring key;           // below the root
  const wchar_t* value_name;  // nullptr: the key's default value
  std::wstring data;
  OnFailure on_failure;
};

std::wstring classes_key(const std::wstring& below_classes) { return kKeyPrefix + below_classes; }

std::vector<LayoutValue> registry_layout(const ClassRegistration& registration) {
  const std::wstring class_key = classes_key(L"CLSID\\" + registration.class_id_text);
  const std::wstring independent_key = classes_key(kVersionIndependentProgId);
  const std::wstring versioned_key = classes_key(kVersionedProgId);
  return {
      {class_key, nullptr, kClassDescription, OnFailure::stop},
      {class_key + L"\\InprocServer32", nullptr, registration.library_path, OnFailure::stop},
      {class_key + L"\\InprocServer32", L"ThreadingModel", kThreadingModel, OnFailure::go_on},
      {class_key + L"\\ProgID", nullptr, kVersionedProgId, OnFailure::go_on},
      {class_key + L"\\VersionIndependentProgID", nullptr, kVersionIndependentProgId,
       OnFailure::go_on},
      {independent_key, nullptr, kClassDescription, OnFailure::stop},
      {independent_key + L"\\CLSID", nullptr, registration.class_id_text, OnFailure::go_on},
      {independent_key + L"\\CurVer", nullptr, kVersionedProgId, OnFailure::go_on},
      {versioned_key, nullptr, kClassDescription, OnFailure::go_on},
      {versioned_key + L"\\CLSID", nullptr, registration.class_id_text, OnFailure::go_on},
  };
}

// Opens or creates the key, sets one REG_SZ value (its NUL counted in the
// size), closes the key; the first non-zero status of the two calls.
LSTATUS write_value(HKEY root, const LayoutValue& value) {
  HKEY key = nullptr;
  LSTATUS status = RegCreateKeyExW(root, value.key.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                   KEY_WRITE, nullptr, &key, nullptr);
  if (status != ERROR_SUCCESS) return status;
  const DWORD size = static_cast<DWORD>((value.data.size() + 1) * sizeof(wchar_t));
  status = RegSetValueExW(key, value.value_name, 0, REG_SZ,
                          reinterpret_cast<const BYTE*>(value.data.c_str()), size);
  RegCloseKey(key);
  return status;
}

}  // namespace

ClassRegistration this_library_registration() {
  wchar_t class_id[64] = {};
  StringFromGUID2(kVelmoraOrzuClassId, class_id, 64);
  return ClassRegistration{class_id, module_file_name()};
}

LSTATUS register_under_root(HKEY root, const ClassRegistration& registration) {
  for (const LayoutValue& value : registry_layout(registration)) {
    const LSTATUS status = write_value(root, value);
    if (status != ERROR_SUCCESS && value.on_failure == OnFailure::stop) return status;
  }
  return ERROR_SUCCESS;
}

HRESULT register_server(HKEY machine_root, HKEY user_root, const ClassRegistration& registration) {
  if (register_under_root(machine_root, registration) == ERROR_SUCCESS) return S_OK;
  // Without the rights for the whole machine, the class is announced to the
  // current user alone.
  if (register_under_root(user_root, registration) == ERROR_SUCCESS) return S_OK;
  return SELFREG_E_CLASS;
}

HRESULT unregister_server(HKEY machine_root, HKEY user_root, const std::wstring& class_id_text) {
  const std::wstring trees[] = {classes_key(L"CLSID\\" + class_id_text),
                                classes_key(kVersionIndependentProgId),
                                classes_key(kVersionedProgId)};
  for (HKEY root : {machine_root, user_root}) {
    for (const std::wstring& tree : trees) RegDeleteTreeW(root, tree.c_str());
  }
  return S_OK;
}

}  // namespace orzu
