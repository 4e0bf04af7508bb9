// Where a component object looks for its dictionary: the file "orzu" beside
// the library, unless "VELMORAORZU_DB_PATH" holds 1 to 259 code units. A
// copy of the library in an empty directory shows the path it tried in the
// open-error answer.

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

}  // namespace
}  // namespace orzu::test
