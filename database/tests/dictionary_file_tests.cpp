// Which paths the connection may open, and that no request leaves a file
// beside the dictionary: FIFOs, directories and devices answer the open error
// at once; files in WAL mode or with side files answer it too, and nothing
// appears, disappears or changes in their folder.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "database/database_state.h"
#include "database/dictionary_file.h"
#include "database/read_only_vfs.h"
#include "testing/fixture_database.h"
#include "testing/small_dictionary.h"
#include "text/utf16.h"

#if !defined(_WIN32)
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace orzu {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A folder of the test's own, removed at its end.
class Folder {
 public:
  Folder() : path_(test::unique_temporary_path("folder")) { fs::create_directories(path_); }
  ~Folder() {
    std::error_code ignored;
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(path_, ignored);
  }
  const fs::path& path() const { return path_; }

  // Every entry by name, with the size and a hash of its bytes (a directory
  // or special file by its kind).
  std::set<std::string> contents() const {
    std::set<std::string> entries;
    for (const fs::directory_entry& entry : fs::directory_iterator(path_)) {
      std::string summary = entry.path().filename().string();
      if (entry.is_regular_file()) {
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string bytes(std::istreambuf_iterator<char>(in), {});
        summary += " " + std::to_string(bytes.size()) + " bytes, hash " +
                   std::to_string(std::hash<std::string>{}(bytes));
      } else {
        summary += " (not a regular file)";
      }
      entries.insert(std::move(summary));
    }
    return entries;
  }

 private:
  fs::path path_;
};

// The small dictionary, written as a file of its own at `path`.
void write_dictionary(const fs::path& path, const char* journal_mode = "delete") {
  test::FixtureDatabase fixture;
  test::fill_small_dictionary(fixture);
  fixture.exec(std::string("vacuum into '") + path.string() + "';");
  if (std::string(journal_mode) != "delete") {
    sqlite3* writer = nullptr;
    ASSERT_EQ(sqlite3_open(path.string().c_str(), &writer), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(writer, (std::string("pragma journal_mode = ") + journal_mode).c_str(),
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(writer);
  }
}

void touch(const fs::path& path, std::string_view bytes = "") {
  std::ofstream(path, std::ios::binary) << bytes;
}

// What one object answers: whether it opened, and its message.
struct OpenOutcome {
  bool opened;
  std::u16string error;
};

OpenOutcome open_once(const fs::path& path) {
  DatabaseState state([path] { return path.u16string(); });
  const bool opened = state.open_database();
  if (opened) {
    // A read, so that SQLite meets whatever lies beside the file.
    const RequestConnection request = state.connection_for_request();
    sqlite3_exec(request.get(), "select count(*) from definition", nullptr, nullptr, nullptr);
  }
  return {opened, state.open_error()};
}

std::u16string open_error_for(const fs::path& path) {
  return u"Nu s-a putut deschide baza de date: " + path.u16string();
}

// Runs the check on its own thread, so that a check that blocks fails the
// test instead of holding it; `release` unblocks such a check afterwards.
bool check_within_a_second(const fs::path& path, const std::function<void()>& release) {
  auto checked = std::async(std::launch::async,
                            [path] { return is_usable_dictionary_file(path.u16string()); });
  if (checked.wait_for(1s) != std::future_status::ready) {
    ADD_FAILURE() << "the check blocked on " << path;
    release();
    return checked.get();
  }
  return checked.get();
}

TEST(DictionaryFile, OnlyRegularFilesAreUsable) {
  Folder folder;
  const fs::path file = folder.path() / "orzu";
  write_dictionary(file);
  const fs::path directory = folder.path() / "folder";
  fs::create_directory(directory);
  const fs::path not_sqlite = folder.path() / "text";
  touch(not_sqlite, "not a dictionary");
  const fs::path empty = folder.path() / "empty";
  touch(empty);

  struct Case {
    fs::path path;
    bool usable;
  };
  std::vector<Case> cases = {
      {file, true},
      // Not databases, but files: SQLite's first statement tells.
      {not_sqlite, true},
      {empty, true},
      {directory, false},
      {folder.path() / "missing", false},
      {folder.path() / "missing" / "orzu", false},
      {fs::path(), false},
  };
#if !defined(_WIN32)
  const fs::path link = folder.path() / "link";
  fs::create_symlink(file, link);
  const fs::path link_to_directory = folder.path() / "link-to-folder";
  fs::create_directory_symlink(directory, link_to_directory);
  cases.push_back({link, true});
  cases.push_back({link_to_directory, false});
  cases.push_back({"/dev/null", false});
  cases.push_back({"/dev/zero", false});
#else
  cases.push_back({fs::path(u"NUL"), false});
  cases.push_back({folder.path() / "nul", false});
  cases.push_back({folder.path() / "CON.txt", false});
  cases.push_back({fs::path(u"\\\\.\\NUL"), false});
  // The same file under a namespace prefix is refused by its text.
  cases.push_back({fs::path(u"\\\\?\\" + file.u16string()), false});
#endif
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path.string());
    EXPECT_EQ(check_within_a_second(c.path, [] {}), c.usable);
    const OpenOutcome outcome = open_once(c.path);
    EXPECT_EQ(outcome.opened, c.usable);
    if (!c.usable) {
      EXPECT_EQ(utf16_to_utf8(outcome.error), utf16_to_utf8(open_error_for(c.path)));
    }
  }
}

// Regression: a FIFO as the dictionary path held the first request inside
// open() for ever. It is refused at once, with nothing written to it. Under
// Wine the FIFO is made by the test's set-up on the Unix side and named by
// ORZU_TEST_FIFO.
TEST(DictionaryFile, FifoAnswersTheOpenErrorAtOnce) {
  Folder folder;
#if defined(_WIN32)
  const char* given = std::getenv("ORZU_TEST_FIFO");
  if (given == nullptr) GTEST_SKIP() << "no FIFO given (ORZU_TEST_FIFO)";
  const fs::path fifo = given;
  const auto release = [] {};
#else
  const fs::path fifo = folder.path() / "orzu";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // A writer, opened without waiting, would set a blocked reader free.
  const auto release = [&fifo] {
    const int writer = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    if (writer >= 0) close(writer);
  };
#endif
  EXPECT_FALSE(check_within_a_second(fifo, release));
  auto outcome = std::async(std::launch::async, [&fifo] { return open_once(fifo); });
  if (outcome.wait_for(1s) != std::future_status::ready) {
    ADD_FAILURE() << "the open blocked";
    release();
  }
  const OpenOutcome answered = outcome.get();
  EXPECT_FALSE(answered.opened);
  EXPECT_EQ(answered.error, open_error_for(fifo));
#if !defined(_WIN32)
  // A link to a FIFO is no better.
  const fs::path link = folder.path() / "link";
  fs::create_symlink(fifo, link);
  EXPECT_FALSE(check_within_a_second(link, release));
#endif
}

TEST(DictionaryFile, WalHeaderIsReadFromTheVersionBytes) {
  std::vector<unsigned char> header(100, 0);
  const std::string magic = "SQLite format 3";
  std::copy(magic.begin(), magic.end(), header.begin());
  header[18] = 1;
  header[19] = 1;
  EXPECT_FALSE(header_says_wal_mode(header));
  for (const auto& [write_version, read_version] : {std::pair{2, 2}, {1, 2}, {2, 1}}) {
    header[18] = static_cast<unsigned char>(write_version);
    header[19] = static_cast<unsigned char>(read_version);
    EXPECT_TRUE(header_says_wal_mode(header)) << write_version << read_version;
  }
  EXPECT_FALSE(header_says_wal_mode(std::span(header).first(19)));  // too short to tell
  header[3] = 'X';
  EXPECT_FALSE(header_says_wal_mode(header));  // not an SQLite header
  EXPECT_FALSE(header_says_wal_mode({}));
}

TEST(DictionaryFile, WindowsDevicePathsAreKnownByTheirText) {
  const std::u16string devices[] = {
      u"NUL",
      u"nul",
      u"CON",
      u"prn",
      u"AUX",
      u"COM1",
      u"lpt9",
      u"COM\u00B9",
      u"CONIN$",
      u"conout$",
      u"C:\\x\\NUL",
      u"C:/x/nul.db",
      u"nul.tar.gz",
      u"NUL ",
      u"nul  .txt",
      u"C:NUL",
      u"D:\\con:x",
      u"\\\\.\\C:",
      u"\\\\.\\pipe\\orzu",
      u"//./COM1",
      u"\\\\?\\C:\\orzu",
      u"\\\\?\\GLOBALROOT\\Device\\Null",
      u"\\??\\C:\\orzu",
      u"\\\\.",
      u"\\\\?",
  };
  for (const std::u16string& path : devices) {
    EXPECT_TRUE(is_windows_device_path(path)) << utf16_to_utf8(path);
  }
  const std::u16string files[] = {
      u"orzu",     u"C:\\x\\orzu",   u"nul1",
      u"COM10",    u"COM0",          u"LPT",
      u"console",  u"C:\\nul\\orzu", u"\\\\server\\share\\orzu",
      u"x.nul",    u"CONIN",         u"\\\\.orzu",
      u"..\\orzu", u".\\orzu",       u"",
  };
  for (const std::u16string& path : files) {
    EXPECT_FALSE(is_windows_device_path(path)) << utf16_to_utf8(path);
  }
}

// Regression: a dictionary in WAL mode, or with a -wal file beside it, made
// the open create -shm (and sometimes -wal) in its folder. Every such file
// now answers the open error, and the folder stays exactly as it was.
TEST(DictionaryFile, SideFilesAnswerTheOpenErrorAndTheFolderStaysAsItWas) {
  struct Case {
    const char* name;
    const char* journal_mode;
    std::vector<std::pair<std::string, std::string>> beside;  // suffix, bytes
    bool read_only_folder = false;
  };
  const Case cases[] = {
      {"WAL mode", "wal", {}},
      {"WAL mode, read-only folder", "wal", {}, true},
      {"WAL mode with its -wal", "wal", {{"-wal", ""}}},
      {"WAL mode with both side files", "wal", {{"-wal", ""}, {"-shm", std::string(32768, '\0')}}},
      {"a stray empty -wal", "delete", {{"-wal", ""}}},
      {"a stray -wal with bytes", "delete", {{"-wal", std::string(4096, 'w')}}},
      {"a stray -wal, read-only folder", "delete", {{"-wal", ""}}, true},
      {"a stray -shm", "delete", {{"-shm", ""}}},
      {"a -journal", "delete", {{"-journal", std::string(512, 'j')}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Folder folder;
    const fs::path file = folder.path() / "orzu";
    write_dictionary(file, c.journal_mode);
    for (const auto& [suffix, bytes] : c.beside) touch(file.string() + suffix, bytes);
    if (c.read_only_folder) {
      fs::permissions(folder.path(),
                      fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                      fs::perm_options::remove);
    }
    const auto before = folder.contents();
    EXPECT_FALSE(is_usable_dictionary_file(file.u16string()));
    const OpenOutcome outcome = open_once(file);
    EXPECT_FALSE(outcome.opened);
    EXPECT_EQ(outcome.error, open_error_for(file));
    EXPECT_EQ(folder.contents(), before);
  }
}

// The same folder after a request on a dictionary that opens: nothing new.
TEST(DictionaryFile, ARequestOnAPlainDictionaryLeavesTheFolderAsItWas) {
  Folder folder;
  const fs::path file = folder.path() / "orzu";
  write_dictionary(file);
  const auto before = folder.contents();
  DatabaseState state([file] { return file.u16string(); });
  ASSERT_TRUE(state.open_database());
  char* error = nullptr;
  const RequestConnection request = state.connection_for_request();
  EXPECT_EQ(sqlite3_exec(request.get(),
                         "select d.definition from definition d join lexem_definition l "
                         "on l.definition_id = d.id order by d.definition",
                         nullptr, nullptr, &error),
            SQLITE_OK);
  sqlite3_free(error);
  EXPECT_EQ(folder.contents(), before);
}

// A writer that stopped half-way leaves its journal beside the file: a
// request of an object that is already open sees it as its read transaction
// begins, and fails rather than read what may be half-written; an empty
// journal is no journal (as SQLite counts it), and once the journal is gone
// requests read again.
TEST(DictionaryFile, AJournalLeftBesideAnOpenDictionaryFailsTheRequestsUntilItGoes) {
  Folder folder;
  const fs::path file = folder.path() / "orzu";
  write_dictionary(file);
  DatabaseState state([file] { return file.u16string(); });
  ASSERT_TRUE(state.open_database());
  const auto request_reads = [&state] {
    const RequestConnection request = state.connection_for_request();
    return sqlite3_exec(request.get(), "select count(*) from lexem", nullptr, nullptr,
                        nullptr) == SQLITE_OK;
  };
  const std::string journal = file.string() + "-journal";
  EXPECT_TRUE(request_reads());
  touch(journal, "");
  EXPECT_TRUE(request_reads());
  touch(journal, std::string(512, 'j'));
  EXPECT_FALSE(request_reads());
  fs::remove(journal);
  EXPECT_TRUE(request_reads());
}

// Past the check, the connection's VFS itself can neither create nor delete:
// a file that turns to WAL mode, or gains side files, after the check fails
// its statements instead of writing beside it.
TEST(ReadOnlyVfs, RefusesEverySideFileAndEveryDelete) {
  struct Case {
    const char* name;
    const char* journal_mode;
    bool empty_file;
    std::vector<std::string> beside;
  };
  const Case cases[] = {
      {"WAL mode", "wal", false, {}},
      {"a stray -wal", "delete", false, {"-wal"}},
      {"an empty file with a stray -wal", "delete", true, {"-wal"}},
      {"a hot journal", "delete", false, {"-journal"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Folder folder;
    const fs::path file = folder.path() / "orzu";
    if (c.empty_file) {
      touch(file);
    } else {
      write_dictionary(file, c.journal_mode);
    }
    for (const std::string& suffix : c.beside) touch(file.string() + suffix, std::string(512, 'x'));
    const auto before = folder.contents();
    sqlite3* connection = nullptr;
    ASSERT_EQ(sqlite3_open_v2(file.string().c_str(), &connection, SQLITE_OPEN_READWRITE,
                              read_only_vfs_name()),
              SQLITE_OK);
    EXPECT_NE(
        sqlite3_exec(connection, "select count(*) from sqlite_schema", nullptr, nullptr, nullptr),
        SQLITE_OK);
    EXPECT_NE(sqlite3_exec(connection, "create table t (x)", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(connection);
    EXPECT_EQ(folder.contents(), before);
  }
}

TEST(ReadOnlyVfs, ReadsAPlainFileAndSortsThroughTemporaryFiles) {
  Folder folder;
  const fs::path file = folder.path() / "orzu";
  write_dictionary(file);
  const auto before = folder.contents();
  sqlite3* connection = nullptr;
  ASSERT_EQ(sqlite3_open_v2(file.string().c_str(), &connection, SQLITE_OPEN_READWRITE,
                            read_only_vfs_name()),
            SQLITE_OK);
  EXPECT_EQ(sqlite3_db_readonly(connection, "main"), 1);
  // A temporary table lives in the connection's private temporary file.
  EXPECT_EQ(sqlite3_exec(connection,
                         "pragma temp_store = file; create temp table t as select * from lexem;"
                         "select * from t order by inflection_dia",
                         nullptr, nullptr, nullptr),
            SQLITE_OK)
      << sqlite3_errmsg(connection);
  EXPECT_NE(sqlite3_exec(connection, "insert into source values (9, 'x', 'y')", nullptr, nullptr,
                         nullptr),
            SQLITE_OK);
  sqlite3_close(connection);
  EXPECT_EQ(folder.contents(), before);
}

}  // namespace
}  // namespace orzu
