// Where a component object looks for its dictionary: the file "orzu" beside
// the library, unless "VELMORAORZU_DB_PATH" holds 1 to 259 code units; with
// no file beside the library, the machine's DictionaryPath setting when there
// is one. A copy of the library in an empty directory shows the path it
// tried in the open-error answer.

#include <gtest/gtest.h>

#include <filesystem>

#include "component/tests/component_client.h"
#include "testing/fixture_database.h"

namespace orzu::test {
namespace {

constexpr wchar_t kDatabaseVariable[] = L"VELMORAORZU_DB_PATH";
const std::string kOpenError = "Nu s-a putut deschide baza de date: ";

// A copy of the library alone in a new directory, removed afterwards.
class LibraryCopy {
 public:
  LibraryCopy() : directory_(unique_temporary_path("component")) {
    std::filesystem::create_directories(directory_);
    library_path_ = (directory_ / L"VelmoraOrzuCom.dll").wstring();
    if (!CopyFileW(component_library_path().c_str(), library_path_.c_str(), TRUE)) {
      ADD_FAILURE() << "cannot copy the library: error " << GetLastError();
    }
  }
  ~LibraryCopy() {
    std::error_code ignored;
    std::filesystem::remove_all(directory_, ignored);
  }
  const std::wstring& library_path() const { return library_path_; }
  std::string expected_default_database() const {
    return utf16_to_utf8(directory_.wstring() + L"\\orzu");
  }
  std::filesystem::path directory() const { return directory_; }

 private:
  std::filesystem::path directory_;
  std::wstring library_path_;
};

std::string first_answer(const ComponentLibrary& library, DISPID member) {
  IDispatch* object = library.create_object();
  if (object == nullptr) return "no object";
  ArgumentList arguments;
  if (member == 0) arguments.text(L"casa");
  const std::string answer = call_member(object, member, arguments).result_utf8;
  object->Release();
  return answer;
}

TEST(DatabaseLocation, VariableOfUsableLengthNamesTheFile) {
  LibraryCopy copy;
  ComponentLibrary library(copy.library_path());
  // 259 code units, the longest value the 260-unit buffer holds.
  std::wstring missing = L"C:\\orzu-missing\\";
  missing.append(259 - missing.size(), L'd');
  ScopedEnvironmentVariable path(kDatabaseVariable, missing.c_str());
  for (DISPID member : {0, 1}) {
    EXPECT_EQ(first_answer(library, member), kOpenError + utf16_to_utf8(missing));
  }
}

TEST(DatabaseLocation, OtherwiseTheFileBesideTheLibrary) {
  LibraryCopy copy;
  ComponentLibrary library(copy.library_path());
  const std::string beside = kOpenError + copy.expected_default_database();
  {
    ScopedEnvironmentVariable empty(kDatabaseVariable, L"");
    EXPECT_EQ(first_answer(library, 1), beside);
  }
  {
    std::wstring too_long = L"C:\\orzu-missing\\";
    too_long.append(260 - too_long.size(), L'd');
    ScopedEnvironmentVariable path(kDatabaseVariable, too_long.c_str());
    EXPECT_EQ(first_answer(library, 1), beside);
  }
  ScopedEnvironmentVariable unset(kDatabaseVariable, nullptr);
  EXPECT_EQ(first_answer(library, 0), beside);
}

TEST(DatabaseLocation, AnObjectKeepsItsOutcomeAndANewOneTriesAgain) {
  LibraryCopy copy;
  ComponentLibrary library(copy.library_path());
  FixtureDatabase database;
  database.exec("insert into source values (3, 'NODEX', 'Noul dicționar');");
  const std::filesystem::path later = unique_temporary_path("later");
  ScopedEnvironmentVariable path(kDatabaseVariable, later.wstring().c_str());

  IDispatch* early = library.create_object();
  ASSERT_NE(early, nullptr);
  ArgumentList none;
  const std::string failed = call_member(early, 1, none).result_utf8;
  EXPECT_EQ(failed, kOpenError + utf16_to_utf8(later.wstring()));

  ASSERT_TRUE(CopyFileW(utf8_to_utf16(database.path_utf8()).c_str(), later.c_str(), TRUE));
  EXPECT_EQ(call_member(early, 1, none).result_utf8, failed);
  EXPECT_EQ(first_answer(library, 1), "3, NODEX, Noul dicţionar\n");
  early->Release();
  std::error_code ignored;
  std::filesystem::remove(later, ignored);
}

// The installer's setting in one registry view of HKEY_LOCAL_MACHINE, for
// the life of the object; the value and the keys it made are removed after.
class ScopedMachineSetting {
 public:
  ScopedMachineSetting(REGSAM view, const std::wstring& data) : view_(view) {
    HKEY key = nullptr;
    LSTATUS status = RegCreateKeyExW(HKEY_LOCAL_MACHINE, kKey, 0, nullptr, 0, KEY_WRITE | view_,
                                     nullptr, &key, nullptr);
    if (status == ERROR_SUCCESS) {
      status = RegSetValueExW(key, kValue, 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                              static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t)));
      RegCloseKey(key);
    }
    if (status != ERROR_SUCCESS) ADD_FAILURE() << "cannot write the setting: error " << status;
  }
  ~ScopedMachineSetting() {
    RegDeleteKeyExW(HKEY_LOCAL_MACHINE, kKey, view_, 0);
    RegDeleteKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Velmora", view_, 0);
  }
  ScopedMachineSetting(const ScopedMachineSetting&) = delete;
  ScopedMachineSetting& operator=(const ScopedMachineSetting&) = delete;

 private:
  static constexpr wchar_t kKey[] = L"SOFTWARE\\Velmora\\ORZU";
  static constexpr wchar_t kValue[] = L"DictionaryPath";
  REGSAM view_;
};

// Both builds read the 64-bit view, where the installer writes the one
// setting of the machine; a value in the 32-bit view is not looked at.
TEST(DatabaseLocation, InstalledSettingWhenNothingLiesBesideTheLibrary) {
  LibraryCopy copy;
  ComponentLibrary library(copy.library_path());
  FixtureDatabase installed;
  installed.exec("insert into source values (7, 'INST', 'Dicționarul instalat');");
  const std::string installed_answer = "7, INST, Dicţionarul instalat\n";
  ScopedEnvironmentVariable unset(kDatabaseVariable, nullptr);

  ScopedMachineSetting other_view(KEY_WOW64_32KEY, L"C:\\orzu-missing\\32-bit-view");
  EXPECT_EQ(first_answer(library, 1), kOpenError + copy.expected_default_database());
  {
    ScopedMachineSetting setting(KEY_WOW64_64KEY, installed.path().wstring());
    EXPECT_EQ(first_answer(library, 1), installed_answer);
    {
      ScopedEnvironmentVariable path(kDatabaseVariable, L"C:\\orzu-missing\\variable");
      EXPECT_EQ(first_answer(library, 1), kOpenError + "C:\\orzu-missing\\variable");
    }
    // A dictionary beside the library comes first.
    FixtureDatabase beside;
    beside.exec("insert into source values (8, 'LNG', 'Alături');");
    const std::filesystem::path beside_file = copy.directory() / L"orzu";
    ASSERT_TRUE(CopyFileW(beside.path().c_str(), beside_file.c_str(), TRUE));
    EXPECT_EQ(first_answer(library, 1), "8, LNG, Alături\n");
    std::filesystem::remove(beside_file);
    // A folder by that name is no dictionary.
    std::filesystem::create_directory(beside_file);
    EXPECT_EQ(first_answer(library, 1), installed_answer);
    std::filesystem::remove(beside_file);
  }
  {
    std::wstring too_long = L"C:\\orzu-missing\\";
    too_long.append(260 - too_long.size(), L'd');
    ScopedMachineSetting setting(KEY_WOW64_64KEY, too_long);
    EXPECT_EQ(first_answer(library, 1), kOpenError + copy.expected_default_database());
  }
}

}  // namespace
}  // namespace orzu::test
