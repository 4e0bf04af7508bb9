// A dictionary of a gigabyte in a 32-bit process: each connection maps only
// a window of the file (database/database_state.h), so several objects with
// several connections each still fit the address space, and the pages past
// the window are read as usual. The dictionary is the demo dictionary with a
// gigabyte of padding after its first pages and its forms and definitions
// moved past the padding; every answer must equal the demo dictionary's own.
// Runs in 32-bit builds, where the address space is short.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "component/tests/component_client.h"
#include "testing/fixture_database.h"

namespace orzu::test {
namespace {

namespace fs = std::filesystem;

constexpr int64_t kPaddingBytes = int64_t{1} << 30;
constexpr int kObjects = 4;
constexpr int kThreadsPerObject = 4;

void execute(sqlite3* connection, const std::string& sql) {
  char* message = nullptr;
  const int result = sqlite3_exec(connection, sql.c_str(), nullptr, nullptr, &message);
  ASSERT_EQ(result, SQLITE_OK) << (message != nullptr ? message : "") << " -- " << sql;
}

// The demo dictionary beside the library, copied and grown to more than a
// gigabyte: first the padding, then new copies of `lexem` and `definition`
// (so that they lie past it), then the old ones dropped and the copies
// renamed, and their indexes made again.
class LargeDictionary {
 public:
  LargeDictionary() : path_(unique_temporary_path("large")) {
    const fs::path library(component_library_path());
    fs::copy_file(library.parent_path() / "orzu", path_);
    sqlite3* connection = nullptr;
    EXPECT_EQ(sqlite3_open(path_.string().c_str(), &connection), SQLITE_OK);
    execute(connection, "PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF; BEGIN");
    execute(connection, "CREATE TABLE padding(bytes BLOB)");
    for (int64_t written = 0; written < kPaddingBytes; written += int64_t{1} << 28) {
      execute(connection, "INSERT INTO padding VALUES (zeroblob(268435456))");
    }
    execute(connection,
            "CREATE TABLE lexem_moved AS SELECT * FROM lexem ORDER BY rowid;"
            "CREATE TABLE definition_moved (id INTEGER PRIMARY KEY, definition TEXT,"
            "  source_id INTEGER NOT NULL, user_id INTEGER NOT NULL);"
            "INSERT INTO definition_moved SELECT * FROM definition ORDER BY id;"
            "DROP TABLE lexem; DROP TABLE definition;"
            "ALTER TABLE lexem_moved RENAME TO lexem;"
            "ALTER TABLE definition_moved RENAME TO definition;"
            "CREATE INDEX lexem_by_lexem ON lexem(lexem, id);"
            "CREATE INDEX lexem_by_inflection ON lexem(inflection, id);"
            "CREATE INDEX lexem_by_inflection_dia ON lexem(inflection_dia, id);"
            "COMMIT; ANALYZE");
    sqlite3_close(connection);
  }
  ~LargeDictionary() {
    std::error_code ignored;
    fs::remove(path_, ignored);
  }
  LargeDictionary(const LargeDictionary&) = delete;
  LargeDictionary& operator=(const LargeDictionary&) = delete;

  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

struct Query {
  const wchar_t* text;
  bool similar_fallback;
  bool search_definitions;
};

// Exact, approximate (the scan, the neighbour table, the trigram index) and
// full-text look-ups, and the source list.
const Query kQueries[] = {{L"casă", false, false},    {L"case", false, false},
                          {L"lupta", false, false},   {L"cqsa", true, false},
                          {L"luptx", true, false},    {L"luptăx", true, false},
                          {L"casă mare", false, true}};

std::vector<std::string> answers(IDispatch* object) {
  std::vector<std::string> texts;
  for (const Query& query : kQueries) {
    ArgumentList arguments;
    arguments.text(query.text).omitted().omitted().omitted().omitted();
    arguments.boolean(query.similar_fallback).boolean(query.search_definitions);
    const MemberCall call = call_member(object, 0, arguments);
    texts.push_back(call.status == S_OK ? call.result_utf8
                                        : "status " + std::to_string(call.status));
  }
  ArgumentList none;
  texts.push_back(call_member(object, 1, none).result_utf8);
  return texts;
}

TEST(LargeDictionary, ObjectsWithSeveralConnectionsAnswerAsOnTheSmallFile) {
  if (sizeof(void*) != 4) GTEST_SKIP() << "a 64-bit process maps the whole file";
  ComponentLibrary library;
  std::vector<std::string> expected;
  {
    ScopedEnvironmentVariable unset(L"VELMORAORZU_DB_PATH", nullptr);
    IDispatch* object = library.create_object();
    ASSERT_NE(object, nullptr);
    expected = answers(object);
    object->Release();
  }
  ASSERT_NE(expected.front().find("\n\n"), std::string::npos) << expected.front();

  const LargeDictionary large;
  ASSERT_GT(fs::file_size(large.path()), static_cast<uintmax_t>(kPaddingBytes));
  const ScopedEnvironmentVariable path(L"VELMORAORZU_DB_PATH", large.path().wstring().c_str());
  std::vector<IDispatch*> objects;
  for (int i = 0; i < kObjects; ++i) objects.push_back(library.create_object());
  // Every object busy from several threads at once, so that each opens
  // several connections and maps its window in each.
  std::vector<std::vector<std::string>> seen(kObjects * kThreadsPerObject);
  {
    std::vector<std::thread> threads;
    for (int t = 0; t < kObjects * kThreadsPerObject; ++t) {
      threads.emplace_back([&, t] {
        for (int round = 0; round < 3; ++round) seen[t] = answers(objects[t % kObjects]);
      });
    }
    for (std::thread& thread : threads) thread.join();
  }
  for (IDispatch* object : objects) object->Release();
  for (const std::vector<std::string>& answered : seen) EXPECT_EQ(answered, expected);
}

}  // namespace
}  // namespace orzu::test
