// What an installation left on a Windows machine, printed for the MSI tests
// (msi_test.sh) to compare.
//
//   package_probe registry KEY...
//       every key and value below each KEY ("HKLM\..." or "HKCU\..."), one
//       line per key and one per value, sorted; nothing for a key that does
//       not exist. Keys are read as stored, in the 64-bit view: what the
//       32-bit view holds on its own is asked for by its stored name (for
//       instance HKLM\Software\Classes\Wow6432Node\CLSID\...), so the
//       listing does not depend on which keys the system shares between the
//       views and which it redirects.
//   package_probe products UPGRADE_CODE
//       the installed products of that upgrade code, one line each: the
//       product code and its version.
//
// A value line gives the name ("(default)" for the unnamed one), the type,
// the size in bytes and the data: strings quoted, with code points outside
// printable ASCII as \uXXXX; other types as hexadecimal bytes. Exit status
// 0, or 2 for a usage error or a registry read that failed for another
// reason than a missing key.

#include <windows.h>

#include <msi.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Code points outside printable ASCII as \uXXXX; within quoted data, a
// backslash and a quote are escaped as well.
std::string printable(const std::wstring& text, bool quoted = false) {
  std::string out;
  for (wchar_t c : text) {
    if (quoted && (c == L'\\' || c == L'"')) {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c >= 0x20 && c < 0x7F) {
      out += static_cast<char>(c);
    } else {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04X", static_cast<unsigned>(c));
      out += escaped;
    }
  }
  return out;
}

const char* type_name(DWORD type) {
  switch (type) {
    case REG_SZ:
      return "REG_SZ";
    case REG_EXPAND_SZ:
      return "REG_EXPAND_SZ";
    case REG_MULTI_SZ:
      return "REG_MULTI_SZ";
    case REG_DWORD:
      return "REG_DWORD";
    case REG_QWORD:
      return "REG_QWORD";
    case REG_BINARY:
      return "REG_BINARY";
    default:
      return "REG_OTHER";
  }
}

std::string value_line(const std::wstring& name, DWORD type, const std::vector<BYTE>& data) {
  std::string line = "    " + (name.empty() ? std::string("(default)") : printable(name)) + " " +
                     type_name(type) + " " + std::to_string(data.size()) + " ";
  if (type == REG_SZ || type == REG_EXPAND_SZ) {
    // The data exactly as stored, a terminating NUL included when there is one.
    std::wstring text(data.size() / sizeof(wchar_t), L'\0');
    std::copy(data.begin(), data.begin() + text.size() * sizeof(wchar_t),
              reinterpret_cast<BYTE*>(text.data()));
    line += "\"" + printable(text, true) + "\"";
  } else {
    for (BYTE byte : data) {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%02x", byte);
      line += hex;
    }
  }
  return line;
}

bool dump_key(HKEY parent, const std::wstring& path, const std::string& label,
              std::vector<std::string>& lines) {
  HKEY key = nullptr;
  const LSTATUS opened = RegOpenKeyExW(parent, path.c_str(), 0, KEY_READ | KEY_WOW64_64KEY, &key);
  if (opened == ERROR_FILE_NOT_FOUND) return true;
  if (opened != ERROR_SUCCESS) {
    std::fprintf(stderr, "cannot open %s: error %ld\n", printable(path).c_str(), opened);
    return false;
  }
  lines.push_back(label + " " + printable(path));

  std::vector<std::string> values;
  for (DWORD index = 0;; ++index) {
    wchar_t name[16384];
    DWORD name_units = 16384;
    DWORD type = 0;
    DWORD size = 0;
    LSTATUS status = RegEnumValueW(key, index, name, &name_units, nullptr, &type, nullptr, &size);
    if (status == ERROR_NO_MORE_ITEMS) break;
    std::vector<BYTE> data(size);
    name_units = 16384;
    if (status == ERROR_SUCCESS) {
      status = RegEnumValueW(key, index, name, &name_units, nullptr, &type, data.data(), &size);
    }
    if (status != ERROR_SUCCESS) {
      std::fprintf(stderr, "cannot read a value of %s: error %ld\n", printable(path).c_str(),
                   status);
      RegCloseKey(key);
      return false;
    }
    data.resize(size);
    values.push_back(value_line(std::wstring(name, name_units), type, data));
  }
  std::sort(values.begin(), values.end());
  lines.insert(lines.end(), values.begin(), values.end());

  std::vector<std::wstring> subkeys;
  for (DWORD index = 0;; ++index) {
    wchar_t name[256];
    DWORD name_units = 256;
    const LSTATUS status =
        RegEnumKeyExW(key, index, name, &name_units, nullptr, nullptr, nullptr, nullptr);
    if (status == ERROR_NO_MORE_ITEMS) break;
    if (status != ERROR_SUCCESS) {
      RegCloseKey(key);
      return false;
    }
    subkeys.emplace_back(name, name_units);
  }
  RegCloseKey(key);
  std::sort(subkeys.begin(), subkeys.end());
  bool ok = true;
  for (const std::wstring& subkey : subkeys) {
    ok = dump_key(parent, path + L"\\" + subkey, label, lines) && ok;
  }
  return ok;
}

int dump_registry(const std::vector<std::wstring>& keys) {
  bool ok = true;
  for (const std::wstring& key : keys) {
    const std::size_t separator = key.find(L'\\');
    const std::wstring root_name = key.substr(0, separator);
    HKEY root = root_name == L"HKLM"   ? HKEY_LOCAL_MACHINE
                : root_name == L"HKCU" ? HKEY_CURRENT_USER
                                       : nullptr;
    if (root == nullptr || separator == std::wstring::npos) {
      std::fprintf(stderr, "not a key: %s\n", printable(key).c_str());
      return 2;
    }
    std::vector<std::string> lines;
    ok = dump_key(root, key.substr(separator + 1), printable(root_name), lines) && ok;
    for (const std::string& line : lines) std::printf("%s\n", line.c_str());
  }
  return ok ? 0 : 2;
}

int list_products(const std::wstring& upgrade_code) {
  for (DWORD index = 0;; ++index) {
    wchar_t product[39];
    const UINT status = MsiEnumRelatedProductsW(upgrade_code.c_str(), 0, index, product);
    if (status == ERROR_NO_MORE_ITEMS) return 0;
    if (status != ERROR_SUCCESS) {
      std::fprintf(stderr, "MsiEnumRelatedProducts: error %u\n", status);
      return 2;
    }
    wchar_t version[64] = {};
    DWORD units = 64;
    MsiGetProductInfoW(product, L"VersionString", version, &units);
    std::printf("%s %s\n", printable(product).c_str(), printable(version).c_str());
  }
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const std::vector<std::wstring> arguments(argv + 1, argv + argc);
  if (arguments.size() >= 2 && arguments[0] == L"registry") {
    return dump_registry({arguments.begin() + 1, arguments.end()});
  }
  if (arguments.size() == 2 && arguments[0] == L"products") return list_products(arguments[1]);
  std::fprintf(stderr,
               "usage: package_probe registry KEY...\n"
               "       package_probe products UPGRADE_CODE\n");
  return 2;
}
