#include "component/tests/registry_expectations.h"

namespace orzu::test {
namespace {

struct ExpectedValue {
  std::wstring key;
  const wchar_t* name;  // nullptr: the key's default value
  std::wstring data;
};

std::vector<ExpectedValue> expected_values(const std::wstring& library_path) {
  const std::wstring clsid = kClassIdText;
  const std::wstring classes = L"Software\\Classes\\";
  const std::wstring description = L"VelmoraORZU Search COM Component";
  return {
      {classes + L"CLSID\\" + clsid, nullptr, description},
      {classes + L"CLSID\\" + clsid + L"\\InprocServer32", nullptr, library_path},
      {classes + L"CLSID\\" + clsid + L"\\InprocServer32", L"ThreadingModel", L"Both"},
      {classes + L"CLSID\\" + clsid + L"\\ProgID", nullptr, L"Velmora.ORZU.1"},
      {classes + L"CLSID\\" + clsid + L"\\VersionIndependentProgID", nullptr, L"Velmora.ORZU"},
      {classes + L"Velmora.ORZU", nullptr, description},
      {classes + L"Velmora.ORZU\\CLSID", nullptr, clsid},
      {classes + L"Velmora.ORZU\\CurVer", nullptr, L"Velmora.ORZU.1"},
      {classes + L"Velmora.ORZU.1", nullptr, description},
      {classes + L"Velmora.ORZU.1\\CLSID", nullptr, clsid},
  };
}

std::string narrow(const std::wstring& text) {
  std::string out;
  for (wchar_t c : text) out += (c < 0x80) ? static_cast<char>(c) : '?';
  return out;
}

std::string describe(const ExpectedValue& value) {
  return narrow(value.key) + " [" + (value.name ? narrow(value.name) : "(default)") + "]";
}

}  // namespace

std::vector<std::string> registration_differences(HKEY root, const std::wstring& library_path) {
  std::vector<std::string> differences;
  for (const ExpectedValue& value : expected_values(library_path)) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, value.key.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) {
      differences.push_back(describe(value) + ": key missing");
      continue;
    }
    DWORD type = 0;
    wchar_t data[1024] = {};
    DWORD size = sizeof data - sizeof(wchar_t);
    const LSTATUS status =
        RegQueryValueExW(key, value.name, nullptr, &type, reinterpret_cast<BYTE*>(data), &size);
    RegCloseKey(key);
    const DWORD expected_size = static_cast<DWORD>((value.data.size() + 1) * sizeof(wchar_t));
    if (status != ERROR_SUCCESS) {
      differences.push_back(describe(value) + ": value missing");
    } else if (type != REG_SZ) {
      differences.push_back(describe(value) + ": type " + std::to_string(type));
    } else if (size != expected_size) {
      differences.push_back(describe(value) + ": size " + std::to_string(size) + ", expected " +
                            std::to_string(expected_size));
    } else if (value.data != data) {
      differences.push_back(describe(value) + ": \"" + narrow(data) + "\", expected \"" +
                            narrow(value.data) + "\"");
    }
  }
  return differences;
}

std::vector<std::string> class_trees_present(HKEY root) {
  std::vector<std::string> present;
  const std::wstring classes = L"Software\\Classes\\";
  for (const std::wstring& tree : {classes + L"CLSID\\" + kClassIdText, classes + L"Velmora.ORZU",
                                   classes + L"Velmora.ORZU.1"}) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, tree.c_str(), 0, KEY_READ, &key) == ERROR_SUCCESS) {
      RegCloseKey(key);
      present.push_back(narrow(tree));
    }
  }
  return present;
}

}  // namespace orzu::test
