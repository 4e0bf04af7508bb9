#include <gtest/gtest.h>

#include <optional>
#include <string>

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
    DatabasePathInputs inputs;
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
    EXPECT_EQ(utf16_to_utf8(database_path(c.inputs)), utf16_to_utf8(c.expected));
  }
}

}  // namespace
}  // namespace orzu
