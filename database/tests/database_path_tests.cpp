#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "database/database_path.h"
#include "text/utf16.h"

namespace orzu {
namespace {

TEST(DatabasePath, EnvironmentValueOrModuleDirectory) {
  const std::u16string windows_module = u"C:\\Program Files\\Velmora\\VelmoraOrzuCom.dll";
  const std::u16string units_259(259, u'x');
  const std::u16string units_260(260, u'x');
  struct Case {
    const char* name;
    struct {
      std::u16string module_file_name;
      std::optional<std::u16string> environment_value;
      std::size_t environment_limit;
      char16_t separator;
    } inputs;
    std::u16string expected;
  };
  const Case cases[] = {
      {"windows, unset",
       {windows_module, std::nullopt, kWindowsEnvironmentLimit, u'\\'},
       u"C:\\Program Files\\Velmora\\orzu"},
      {"windows, empty",
       {windows_module, u"", kWindowsEnvironmentLimit, u'\\'},
       u"C:\\Program Files\\Velmora\\orzu"},
      {"windows, 259 units",
       {windows_module, units_259, kWindowsEnvironmentLimit, u'\\'},
       units_259},
      {"windows, 260 units",
       {windows_module, units_260, kWindowsEnvironmentLimit, u'\\'},
       u"C:\\Program Files\\Velmora\\orzu"},
      {"windows, set",
       {windows_module, u"D:\\dict\\ro.db", kWindowsEnvironmentLimit, u'\\'},
       u"D:\\dict\\ro.db"},
      {"windows, forward slash",
       {u"C:/lib/x.dll", std::nullopt, kWindowsEnvironmentLimit, u'\\'},
       u"C:/lib\\orzu"},
      {"no separator",
       {u"VelmoraOrzuCom.dll", std::nullopt, kWindowsEnvironmentLimit, u'\\'},
       u".\\orzu"},
      {"module unknown", {u"", std::nullopt, kWindowsEnvironmentLimit, u'\\'}, u".\\orzu"},
      {"linux, unset", {u"/usr/lib/libvelmoraorzu.so", std::nullopt, 0, u'/'}, u"/usr/lib/orzu"},
      {"linux, empty", {u"/usr/lib/libvelmoraorzu.so", u"", 0, u'/'}, u"/usr/lib/orzu"},
      {"linux, no limit", {u"/usr/lib/libvelmoraorzu.so", units_260, 0, u'/'}, units_260},
      {"linux, root", {u"/libvelmoraorzu.so", std::nullopt, 0, u'/'}, u"/orzu"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DatabasePathInputs inputs;
    inputs.module_file_name = c.inputs.module_file_name;
    inputs.environment_value = c.inputs.environment_value;
    inputs.environment_limit = c.inputs.environment_limit;
    inputs.separator = c.inputs.separator;
    EXPECT_EQ(utf16_to_utf8(database_path(inputs)), utf16_to_utf8(c.expected));
  }
}

// An installation names its dictionary elsewhere (the MSI puts one copy for
// both bitnesses in a folder of its own): it is used only when neither the
// variable nor a file beside the library says otherwise.
TEST(DatabasePath, InstalledValueWhenNothingLiesBesideTheLibrary) {
  const std::u16string windows_module = u"C:\\Program Files\\Velmora\\VelmoraOrzuCom.dll";
  const std::u16string beside = u"C:\\Program Files\\Velmora\\orzu";
  const std::u16string installed = u"C:\\Program Files\\Velmora ORZU\\Dictionary\\orzu";
  struct Case {
    const char* name;
    std::optional<std::u16string> environment_value;
    std::optional<std::u16string> installed_value;
    bool file_beside_library;
    std::u16string expected;
  };
  const Case cases[] = {
      {"installed, nothing beside", std::nullopt, installed, false, installed},
      {"installed, a file beside", std::nullopt, installed, true, beside},
      {"installed, variable set", u"D:\\ro.db", installed, false, u"D:\\ro.db"},
      {"installed, variable empty", u"", installed, false, installed},
      {"installed empty", std::nullopt, u"", false, beside},
      {"not installed", std::nullopt, std::nullopt, false, beside},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::u16string> asked;
    DatabasePathInputs inputs;
    inputs.module_file_name = windows_module;
    inputs.environment_value = c.environment_value;
    inputs.environment_limit = kWindowsEnvironmentLimit;
    inputs.separator = u'\\';
    inputs.installed_value = c.installed_value;
    inputs.file_exists = [&](const std::u16string& path) {
      asked.push_back(path);
      return c.file_beside_library;
    };
    EXPECT_EQ(utf16_to_utf8(database_path(inputs)), utf16_to_utf8(c.expected));
    // Only the file beside the library is ever looked for, and only when
    // there is an installed value to weigh it against.
    for (const std::u16string& path : asked) EXPECT_EQ(utf16_to_utf8(path), utf16_to_utf8(beside));
    const bool weighed = c.installed_value.has_value() && !c.installed_value->empty() &&
                         !(c.environment_value.has_value() && !c.environment_value->empty());
    EXPECT_EQ(asked.size(), weighed ? 1u : 0u);
  }
}

}  // namespace
}  // namespace orzu
