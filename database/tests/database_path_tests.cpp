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

// An installed tree names its dictionary elsewhere (on Linux
// <prefix>/share/velmoraorzu/orzu, reached from the library's directory, so
// that a prefix moved elsewhere or staged under DESTDIR finds its own copy).
// It is used only when neither the variable nor a file beside the library
// (the build tree's demo dictionary) says otherwise.
TEST(DatabasePath, InstalledValueWhenNothingLiesBesideTheLibrary) {
  const std::u16string library = u"/usr/lib/x86_64-linux-gnu/libvelmoraorzu.so.1.0.0";
  const std::u16string beside = u"/usr/lib/x86_64-linux-gnu/orzu";
  const std::u16string installed = u"/usr/lib/x86_64-linux-gnu/../../share/velmoraorzu/orzu";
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
      {"installed, variable set", u"/srv/ro.orzu", installed, false, u"/srv/ro.orzu"},
      {"installed, variable empty", u"", installed, false, installed},
      {"installed empty", std::nullopt, u"", false, beside},
      {"not installed", std::nullopt, std::nullopt, false, beside},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::u16string> asked;
    DatabasePathInputs inputs;
    inputs.module_file_name = library;
    inputs.environment_value = c.environment_value;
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

// The installed tree's path from the library's directory, as the Linux side
// builds it: the ".." are left for the file system to resolve.
TEST(DatabasePath, PathFromModuleDirectory) {
  const std::u16string relative = u"../../share/velmoraorzu/orzu";
  struct Case {
    const char* name;
    std::u16string module_file_name;
    std::u16string relative_path;
    std::optional<std::u16string> expected;
  };
  const Case cases[] = {
      {"installed", u"/usr/lib/x86_64-linux-gnu/libvelmoraorzu.so.1.0.0", relative,
       u"/usr/lib/x86_64-linux-gnu/../../share/velmoraorzu/orzu"},
      {"staged", u"/tmp/stage/usr/local/lib/libvelmoraorzu.so.1.0.0", u"../share/velmoraorzu/orzu",
       u"/tmp/stage/usr/local/lib/../share/velmoraorzu/orzu"},
      {"library at the root", u"/libvelmoraorzu.so", relative, u"/../../share/velmoraorzu/orzu"},
      // Nothing can be found relative to an unknown place.
      {"no directory", u"libvelmoraorzu.so", relative, std::nullopt},
      {"module unknown", u"", relative, std::nullopt},
      {"no relative path", u"/usr/lib/libvelmoraorzu.so", u"", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<std::u16string> path =
        path_from_module_directory(c.module_file_name, c.relative_path, u'/');
    ASSERT_EQ(path.has_value(), c.expected.has_value());
    if (path.has_value()) {
      EXPECT_EQ(utf16_to_utf8(*path), utf16_to_utf8(*c.expected));
    }
  }
}

}  // namespace
}  // namespace orzu
