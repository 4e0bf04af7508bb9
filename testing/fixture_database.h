// FixtureDatabase: a small dictionary database for one test.
//
// Creates a fresh SQLite file with the product's schema in the system's
// temporary directory, lets the test fill it with SQL, and deletes the file
// when it goes out of scope. connection() is a read-write connection for the
// test's own use; engines under test may share it. path() is for code that
// opens the file itself. Not thread-safe to fill; safe to read from several
// threads once filled. Throws std::runtime_error when SQL fails.
#pragma once

#include <sqlite3.h>

#include <filesystem>
#include <string>
#include <string_view>

namespace orzu::test {

class FixtureDatabase {
 public:
  // with_schema false gives an empty database (for missing-table cases).
  explicit FixtureDatabase(bool with_schema = true);
  ~FixtureDatabase();

  FixtureDatabase(const FixtureDatabase&) = delete;
  FixtureDatabase& operator=(const FixtureDatabase&) = delete;

  void exec(std::string_view sql);
  sqlite3* connection() const { return connection_; }
  const std::filesystem::path& path() const { return path_; }
  std::string path_utf8() const;
  std::u16string path_utf16() const;

 private:
  std::filesystem::path path_;
  sqlite3* connection_ = nullptr;
};

// A unique, not yet existing file name in the temporary directory.
std::filesystem::path unique_temporary_path(std::string_view stem);

}  // namespace orzu::test
