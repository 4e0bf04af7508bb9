// Helpers for the builder's tests: a scratch file name that is cleaned up,
// and a read-only look into a finished database.
#pragma once

#include <sqlite3.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "testing/fixture_database.h"

namespace orzu::builder::test {

// A file name in the temporary directory that does not exist yet; the file
// (and a ".partial" beside it) is removed when the object goes.
class ScratchPath {
 public:
  ScratchPath() : path_(orzu::test::unique_temporary_path("builder")) {}
  ~ScratchPath() {
    std::error_code ignored;
    std::filesystem::remove(path_, ignored);
    std::filesystem::remove(partial(), ignored);
  }
  ScratchPath(const ScratchPath&) = delete;
  ScratchPath& operator=(const ScratchPath&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path partial() const {
    std::filesystem::path name = path_;
    name += ".partial";
    return name;
  }

 private:
  std::filesystem::path path_;
};

using Rows = std::vector<std::vector<std::string>>;

// Opens a database read-only, as the component does, and runs queries whose
// rows come back as texts (NULL reads "NULL"). Throws on any SQL error.
class DatabaseReader {
 public:
  explicit DatabaseReader(const std::filesystem::path& path) {
    const std::u8string name = path.u8string();
    const std::string utf8(name.begin(), name.end());
    if (sqlite3_open_v2(utf8.c_str(), &connection_, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
      sqlite3_close(connection_);
      throw std::runtime_error("cannot open " + utf8);
    }
  }
  ~DatabaseReader() { sqlite3_close(connection_); }
  DatabaseReader(const DatabaseReader&) = delete;
  DatabaseReader& operator=(const DatabaseReader&) = delete;

  Rows rows(std::string_view sql) const {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(connection_, sql.data(), static_cast<int>(sql.size()), &statement,
                           nullptr) != SQLITE_OK) {
      throw std::runtime_error(std::string(sqlite3_errmsg(connection_)) + " -- " +
                               std::string(sql));
    }
    Rows result;
    int step;
    while ((step = sqlite3_step(statement)) == SQLITE_ROW) {
      std::vector<std::string> row;
      for (int k = 0; k < sqlite3_column_count(statement); ++k) {
        const auto* text = sqlite3_column_text(statement, k);
        row.emplace_back(text ? reinterpret_cast<const char*>(text) : "NULL");
      }
      result.push_back(std::move(row));
    }
    sqlite3_finalize(statement);
    if (step != SQLITE_DONE) throw std::runtime_error("step failed -- " + std::string(sql));
    return result;
  }

  // The single value of a one-row, one-column query.
  std::string value(std::string_view sql) const {
    const Rows result = rows(sql);
    if (result.size() != 1 || result[0].size() != 1) {
      throw std::runtime_error("expected one value -- " + std::string(sql));
    }
    return result[0][0];
  }

  sqlite3* connection() const { return connection_; }

 private:
  sqlite3* connection_ = nullptr;
};

}  // namespace orzu::builder::test
