// The version resource of the two DLLs that the package installs, read the
// way Explorer and inventory tools read it (GetFileVersionInfoW and
// VerQueryValueW), against the project's one version.

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct PackagedDll {
  const char* name;
  const wchar_t* path;
  const wchar_t* description;
};

const PackagedDll kDlls[] = {
    {"x86-64", ORZU_DLL64_PATH, L"Velmora ORZU Romanian dictionary automation component (x86-64)"},
    {"x86", ORZU_DLL32_PATH, L"Velmora ORZU Romanian dictionary automation component (x86)"},
};

std::vector<BYTE> version_info(const wchar_t* path) {
  const DWORD size = GetFileVersionInfoSizeW(path, nullptr);
  std::vector<BYTE> data(size);
  if (size == 0 || !GetFileVersionInfoW(path, 0, size, data.data())) data.clear();
  return data;
}

std::wstring string_value(std::vector<BYTE>& info, const std::wstring& name) {
  void* value = nullptr;
  UINT units = 0;
  const std::wstring block = L"\\StringFileInfo\\040904B0\\" + name;
  if (!VerQueryValueW(info.data(), block.c_str(), &value, &units) || units == 0) return L"(none)";
  return std::wstring(static_cast<const wchar_t*>(value), units - 1);
}

TEST(VersionResource, BothDllsCarryTheProjectVersion) {
  const DWORD version_ms = (ORZU_VERSION_MAJOR << 16) | ORZU_VERSION_MINOR;
  const DWORD version_ls = ORZU_VERSION_PATCH << 16;
  for (const PackagedDll& dll : kDlls) {
    SCOPED_TRACE(dll.name);
    std::vector<BYTE> info = version_info(dll.path);
    ASSERT_FALSE(info.empty()) << "no version resource, error " << GetLastError();

    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT size = 0;
    ASSERT_TRUE(VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &size));
    ASSERT_EQ(size, sizeof(VS_FIXEDFILEINFO));
    EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
    EXPECT_EQ(fixed->dwFileVersionMS, version_ms);
    EXPECT_EQ(fixed->dwFileVersionLS, version_ls);
    EXPECT_EQ(fixed->dwProductVersionMS, version_ms);
    EXPECT_EQ(fixed->dwProductVersionLS, version_ls);
    EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_DLL));
    EXPECT_EQ(fixed->dwFileOS, static_cast<DWORD>(VOS_NT_WINDOWS32));
    EXPECT_EQ(fixed->dwFileFlags & fixed->dwFileFlagsMask, 0u);

    // One translation, US English in Unicode, the block the strings are in.
    WORD* translation = nullptr;
    ASSERT_TRUE(VerQueryValueW(info.data(), L"\\VarFileInfo\\Translation",
                               reinterpret_cast<void**>(&translation), &size));
    ASSERT_EQ(size, 4u);
    EXPECT_EQ(translation[0], 0x0409);
    EXPECT_EQ(translation[1], 1200);

    const struct {
      const wchar_t* name;
      std::wstring expected;
    } strings[] = {
        {L"CompanyName", L"Velmora"},           {L"ProductName", L"Velmora ORZU"},
        {L"FileDescription", dll.description},  {L"FileVersion", ORZU_VERSION_TEXT},
        {L"ProductVersion", ORZU_VERSION_TEXT}, {L"OriginalFilename", L"VelmoraOrzuCom.dll"},
        {L"InternalName", L"VelmoraOrzuCom"},
    };
    for (const auto& string : strings) {
      EXPECT_EQ(string_value(info, string.name), string.expected)
          << std::string(string.name, string.name + wcslen(string.name));
    }
  }
}

}  // namespace
