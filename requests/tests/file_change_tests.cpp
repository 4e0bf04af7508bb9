// A dictionary file changed by another program while an object is answering
// from it, as administrators and installers do: overwritten in place (cp),
// cut short, replaced by a rename, removed. Requests run from several
// threads while a second thread changes the file. The process must live,
// every request must end as an answer or an internal error, an object must
// keep reading the file its first open found, and an object made afterwards
// reads what the path names then. The test command runs these under
// AddressSanitizer as well.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "requests/requests.h"
#include "testing/fixture_database.h"

namespace orzu {
namespace {

namespace fs = std::filesystem;

std::vector<Argument> search_for(const char* text, bool approximate = false) {
  std::vector<Argument> arguments{Argument::text(text)};
  if (approximate) {
    arguments.resize(6);
    arguments[5] = Argument::boolean(true);
  }
  return arguments;
}

// What the object answers to a few requests that read different pages.
std::vector<std::string> answers_of(DatabaseState& state) {
  std::vector<std::string> answers;
  for (const auto& arguments : {search_for("casă"), search_for("luptx", true),
                                search_for("apă"), search_for("xyzzy")}) {
    try {
      answers.push_back(search_request(state, arguments).text);
    } catch (const std::exception& error) {
      answers.push_back(std::string("internal error: ") + error.what());
    }
  }
  return answers;
}

std::string bytes_of(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Writes the bytes over the file in place, as cp does: same file, new content.
void overwrite_in_place(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A copy of the demo dictionary with one more source, so that its pages
// and its change counter differ from the demo's.
std::string changed_dictionary_bytes() {
  const fs::path path = test::unique_temporary_path("changed");
  fs::copy_file(ORZU_DEMO_DICTIONARY, path);
  sqlite3* writer = nullptr;
  EXPECT_EQ(sqlite3_open(path.string().c_str(), &writer), SQLITE_OK);
  EXPECT_EQ(sqlite3_exec(writer, "insert into source(id, shortname, name) values (999, 'NOU', 'Nou')",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(writer);
  std::string bytes = bytes_of(path);
  fs::remove(path);
  return bytes;
}

struct Change {
  const char* name;
  // Changes the file at the path; false when the platform refuses it
  // (Windows does not let a file in use be renamed over or removed).
  std::function<bool(const fs::path&)> apply;
  // Whether the object's answers must stay those of the file it opened.
  bool object_keeps_its_file;
};

bool refused_on_windows(const std::function<void()>& change) {
  try {
    change();
    return true;
  } catch (const fs::filesystem_error&) {
#if defined(_WIN32)
    return false;
#else
    throw;
#endif
  }
}

std::vector<Change> changes(const std::string& new_bytes) {
  return {
      {"overwritten in place",
       [&](const fs::path& path) {
         return refused_on_windows([&] { overwrite_in_place(path, new_bytes); });
       },
       false},
      {"cut to half its size",
       [](const fs::path& path) {
         return refused_on_windows([&] { fs::resize_file(path, fs::file_size(path) / 2); });
       },
       false},
      {"cut to nothing",
       [](const fs::path& path) { return refused_on_windows([&] { fs::resize_file(path, 0); }); },
       false},
      {"replaced by a rename",
       [&](const fs::path& path) {
         const fs::path next = path.string() + ".next";
         overwrite_in_place(next, new_bytes);
         return refused_on_windows([&] { fs::rename(next, path); });
       },
       true},
      {"removed",
       [](const fs::path& path) { return refused_on_windows([&] { fs::remove(path); }); }, true},
  };
}

TEST(FileChangedUnderTheObject, RequestsEndOrdinarilyAndTheObjectKeepsItsFile) {
  const std::string new_bytes = changed_dictionary_bytes();
  for (const Change& change : changes(new_bytes)) {
    SCOPED_TRACE(change.name);
    const fs::path path = test::unique_temporary_path("changed-under");
    fs::copy_file(ORZU_DEMO_DICTIONARY, path);
    const std::u16string path_text = path.u16string();
    DatabaseState state([path_text] { return path_text; });
    const std::vector<std::string> before = answers_of(state);
    ASSERT_EQ(before.size(), 4u);
    ASSERT_NE(before[0].find("casă"), std::string::npos) << before[0];

    // Threads answer in a loop (and so grow the pool) while the file changes.
    constexpr int kThreads = 4;
    constexpr int kRoundsAfterTheChange = 40;
    std::atomic<bool> changed{false};
    std::atomic<int> rounds_after{0};
    std::atomic<int> kept_answers{0};
    std::atomic<int> other_answers{0};
    bool applied = false;
    {
      std::vector<std::jthread> threads;
      for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&] {
          while (rounds_after.load() < kRoundsAfterTheChange) {
            const bool after = changed.load();
            const std::vector<std::string> now = answers_of(state);
            if (after) {
              ++rounds_after;
              (now == before ? kept_answers : other_answers) += 1;
            }
          }
        });
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      try {
        applied = change.apply(path);
      } catch (const std::exception& error) {
        ADD_FAILURE() << "the change failed: " << error.what();
      }
      changed.store(true);
      if (!applied) rounds_after.store(kRoundsAfterTheChange);
    }
    if (change.object_keeps_its_file) {
      EXPECT_EQ(other_answers.load(), 0);
      EXPECT_EQ(answers_of(state), before);
    }
    // A new object reads what the path names now.
    if (applied && fs::exists(path) && change.object_keeps_its_file) {
      DatabaseState fresh([path_text] { return path_text; });
      std::vector<Argument> list;
      EXPECT_NE(dictionary_list_request(fresh, list).text.find("NOU"), std::string::npos);
    }
    std::error_code ignored;
    fs::remove(path, ignored);
  }
}

}  // namespace
}  // namespace orzu
