#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "requests/statement.h"
#include "testing/fixture_database.h"

namespace orzu {
namespace {

TEST(PrepareStatement, RefusedTextThrowsWithTheErrorAndTheWholeSql) {
  testing::FixtureDatabase fixture;
  const std::string sql = "select id, shortname, name from sourcex order by id";
  try {
    prepare_statement(fixture.connection(), sql);
    FAIL() << "no exception";
  } catch (const std::runtime_error& error) {
    EXPECT_EQ(std::string(error.what()),
              "sqlite3_prepare_v2 failed: no such table: sourcex -- " + sql);
  }
}

}  // namespace
}  // namespace orzu
