// Registration under registry roots that the test makes: the layout written
// under the machine root, the per-user fallback when the machine root
// refuses the writes, and unregistration from both.

#include <gtest/gtest.h>
#include <olectl.h>

#include "component/registration.h"
#include "component/tests/registry_expectations.h"
#include "testing/fixture_database.h"

namespace orzu::test {
namespace {

const std::wstring kLibraryPath = L"C:\\Program Files\\Velmora\\VelmoraOrzuCom.dll";

// A key of its own below HKEY_CURRENT_USER\Software that stands for a
// registry root, deleted with everything in it afterwards. A volatile key
// refuses the non-volatile keys that registration creates, as a root without
// write access would.
class TestRoot {
 public:
  enum class Kind { writable, refusing };

  explicit TestRoot(Kind kind) {
    const std::wstring unique = unique_temporary_path("root").filename().wstring();
    path_ = std::wstring(kParent) + L"\\" + unique;
    // The parent is made non-volatile first: a volatile key would pass its
    // kind on to parents that it creates.
    HKEY parent = nullptr;
    EXPECT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kParent, 0, nullptr, REG_OPTION_NON_VOLATILE,
                              KEY_ALL_ACCESS, nullptr, &parent, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(parent);
    const DWORD options = kind == Kind::refusing ? REG_OPTION_VOLATILE : REG_OPTION_NON_VOLATILE;
    EXPECT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, path_.c_str(), 0, nullptr, options, KEY_ALL_ACCESS,
                              nullptr, &key_, nullptr),
              ERROR_SUCCESS);
  }
  ~TestRoot() {
    RegCloseKey(key_);
    RegDeleteTreeW(HKEY_CURRENT_USER, path_.c_str());
    // The common parent goes only once it is empty.
    RegDeleteKeyW(HKEY_CURRENT_USER, kParent);
  }
  TestRoot(const TestRoot&) = delete;
  TestRoot& operator=(const TestRoot&) = delete;

  HKEY key() const { return key_; }

 private:
  static constexpr wchar_t kParent[] = L"Software\\VelmoraOrzuTests";

  std::wstring path_;
  HKEY key_ = nullptr;
};

const ClassRegistration kRegistration{kClassIdText, kLibraryPath};

TEST(Registration, ClassIdentifierIsWrittenInBracesUpperCase) {
  EXPECT_EQ(this_library_registration().class_id_text, kClassIdText);
}

TEST(Registration, WritesTheLayoutUnderTheMachineRootAlone) {
  TestRoot machine(TestRoot::Kind::writable);
  TestRoot user(TestRoot::Kind::writable);
  EXPECT_EQ(register_server(machine.key(), user.key(), kRegistration), S_OK);
  EXPECT_EQ(registration_differences(machine.key(), kLibraryPath), std::vector<std::string>{});
  EXPECT_EQ(class_trees_present(user.key()), std::vector<std::string>{});
}

TEST(Registration, FallsBackToTheUserRootWhenTheMachineRootRefuses) {
  TestRoot machine(TestRoot::Kind::refusing);
  TestRoot user(TestRoot::Kind::writable);
  EXPECT_EQ(register_under_root(machine.key(), kRegistration), ERROR_CHILD_MUST_BE_VOLATILE);
  EXPECT_EQ(register_server(machine.key(), user.key(), kRegistration), S_OK);
  EXPECT_EQ(registration_differences(user.key(), kLibraryPath), std::vector<std::string>{});
  EXPECT_EQ(class_trees_present(machine.key()), std::vector<std::string>{});
}

TEST(Registration, FailsWhenBothRootsRefuse) {
  TestRoot machine(TestRoot::Kind::refusing);
  TestRoot user(TestRoot::Kind::refusing);
  EXPECT_EQ(register_server(machine.key(), user.key(), kRegistration), SELFREG_E_CLASS);
}

TEST(Registration, UnregistrationRemovesTheThreeTreesFromBothRoots) {
  TestRoot machine(TestRoot::Kind::writable);
  TestRoot user(TestRoot::Kind::writable);
  ASSERT_EQ(register_under_root(machine.key(), kRegistration), ERROR_SUCCESS);
  ASSERT_EQ(register_under_root(user.key(), kRegistration), ERROR_SUCCESS);
  // A neighbour below Software\Classes stays.
  HKEY neighbour = nullptr;
  ASSERT_EQ(RegCreateKeyExW(user.key(), L"Software\\Classes\\Velmora.ORZU.2", 0, nullptr, 0,
                            KEY_WRITE, nullptr, &neighbour, nullptr),
            ERROR_SUCCESS);
  RegCloseKey(neighbour);

  EXPECT_EQ(unregister_server(machine.key(), user.key(), kClassIdText), S_OK);
  EXPECT_EQ(class_trees_present(machine.key()), std::vector<std::string>{});
  EXPECT_EQ(class_trees_present(user.key()), std::vector<std::string>{});
  HKEY kept = nullptr;
  EXPECT_EQ(RegOpenKeyExW(user.key(), L"Software\\Classes\\Velmora.ORZU.2", 0, KEY_READ, &kept),
            ERROR_SUCCESS);
  RegCloseKey(kept);

  // Nothing left to remove, and only one root held anything: still S_OK.
  EXPECT_EQ(unregister_server(machine.key(), user.key(), kClassIdText), S_OK);
  ASSERT_EQ(register_under_root(user.key(), kRegistration), ERROR_SUCCESS);
  EXPECT_EQ(unregister_server(machine.key(), user.key(), kClassIdText), S_OK);
  EXPECT_EQ(class_trees_present(user.key()), std::vector<std::string>{});
}

}  // namespace
}  // namespace orzu::test
