#include "testing/fixture_database.h"

#include <atomic>
#include <chrono>
#include <stdexcept>

#include "data/schema_sql.h"

namespace orzu::test {

std::filesystem::path unique_temporary_path(std::string_view stem) {
  static std::atomic<unsigned> counter{0};
  const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
  std::string name = "orzu-" + std::string(stem) + "-" + std::to_string(now) + "-" +
                     std::to_string(counter.fetch_add(1));
  return std::filesystem::temp_directory_path() / name;
}

FixtureDatabase::FixtureDatabase(bool with_schema) : path_(unique_temporary_path("fixture")) {
  const std::string path = path_utf8();
  if (sqlite3_open_v2(path.c_str(), &connection_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                      nullptr) != SQLITE_OK) {
    sqlite3_close(connection_);
    connection_ = nullptr;
    throw std::runtime_error("cannot create fixture database " + path);
  }
  if (with_schema) exec(kDictionarySchemaSql);
}

FixtureDatabase::~FixtureDatabase() {
  sqlite3_close(connection_);
  std::error_code ignored;
  std::filesystem::remove(path_, ignored);
}

void FixtureDatabase::exec(std::string_view sql) {
  char* error = nullptr;
  const std::string text(sql);
  if (sqlite3_exec(connection_, text.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
    std::string message = error ? error : "unknown error";
    sqlite3_free(error);
    throw std::runtime_error("fixture SQL failed: " + message + " -- " + text);
  }
}

std::string FixtureDatabase::path_utf8() const {
  const auto text = path_.u8string();
  return std::string(text.begin(), text.end());
}

std::u16string FixtureDatabase::path_utf16() const { return path_.u16string(); }

}  // namespace orzu::test
