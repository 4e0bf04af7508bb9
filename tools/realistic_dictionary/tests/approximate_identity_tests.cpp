// The neighbour table changes no answer: on a realistic dictionary (5 % of
// the hunspell word list, about 108 000 forms), every short query finds
// exactly the lexemes, in exactly the order, that the scan statement finds,
// and whole requests answer byte for byte what they answer on the same
// dictionary built without the table.
//
// The queries: every form of 1 to 4 letters, with and without its
// diacritics, as it is and misspelled by one deletion, insertion or
// replacement, and random short strings of Romanian and foreign letters.
// The demo dictionary is compared the same way, built with and without the
// table. The queries run on every CPU the process may use, the requests on one object per dictionary
// shared by every thread. Skipped when the hunspell word list or unmunch is
// not installed.
#include <gtest/gtest.h>
#include <sched.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "database/database_state.h"
#include "database/statement.h"
#include "engine/search_engine.h"
#include "requests/requests.h"
#include "testing/fixture_database.h"
#include "text/letters.h"
#include "text/neighbour_keys.h"
#include "text/utf8.h"
#include "tools/dictionary_builder/dictionary_file.h"
#include "tools/dictionary_builder/dictionary_text.h"
#include "tools/dictionary_builder/dictionary_writer.h"
#include "tools/realistic_dictionary/lexicon.h"
#include "tools/realistic_dictionary/realistic_dictionary.h"
#include "tools/realistic_dictionary/word_list.h"

namespace orzu::realistic {
namespace {

namespace fs = std::filesystem;

constexpr double kScale = 0.05;
#if defined(__SANITIZE_ADDRESS__)
// The sanitizer build looks for memory faults rather than for coverage: a
// quarter of the realistic dictionary's queries.
constexpr std::size_t kQueryStride = 4;
#else
constexpr std::size_t kQueryStride = 1;
#endif
constexpr char kScanStatement[] =
    "select distinct id, lexem from lexem where similar(inflection, ?) < 2";

struct Dictionaries {
  fs::path with_table;
  fs::path without_table;
  std::vector<std::string> short_queries;
  ~Dictionaries() {
    std::error_code ignored;
    fs::remove(with_table, ignored);
    fs::remove(without_table, ignored);
  }
};

fs::path write_dictionary(const Lexicon& lexicon, bool neighbour_table) {
  const fs::path path = test::unique_temporary_path("identity");
  builder::BuildOptions options;
  options.neighbour_table = neighbour_table;
  builder::DictionaryWriter writer(path, options);
  feed_realistic_dictionary(lexicon, {1}, writer);
  writer.finish();
  return path;
}

// One deletion, one insertion and one replacement of each form, and the form
// itself, each as written and without diacritics.
std::vector<std::string> queries_from(const std::vector<std::string>& forms_with_diacritics) {
  const CodePoints letters = utf8_decode("abcdefghijklmnopqrstuvwxyzăâîșț");
  std::mt19937 random(13);
  std::set<std::string> queries;
  auto add = [&](const CodePoints& text) {
    const std::string query = utf8_encode(text);
    queries.insert(query);
    queries.insert(fold_all_diacritics(query));
  };
  for (const std::string& form : forms_with_diacritics) {
    const CodePoints text = utf8_decode(form);
    if (text.empty() || text.size() > kNeighbourQueryMaxBytes) continue;
    add(text);
    CodePoints deleted = text;
    deleted.erase(deleted.begin() + static_cast<long>(random() % text.size()));
    add(deleted);
    CodePoints inserted = text;
    inserted.insert(inserted.begin() + static_cast<long>(random() % (text.size() + 1)),
                    letters[random() % letters.size()]);
    add(inserted);
    CodePoints replaced = text;
    replaced[random() % text.size()] = letters[random() % letters.size()];
    add(replaced);
  }
  const CodePoints alphabet = utf8_decode("aeiouăâîrnstcșțlmpbdgzvfhjkxyqwéüöà");
  for (int i = 0; i < 400; ++i) {
    CodePoints text;
    for (std::size_t n = 1 + random() % 4; n > 0; --n)
      text.push_back(alphabet[random() % alphabet.size()]);
    add(text);
  }
  // Only those that take the short path once folded.
  std::vector<std::string> kept;
  for (const std::string& query : queries) {
    if (fold_all_diacritics(query).size() <= kNeighbourQueryMaxBytes) kept.push_back(query);
  }
  return kept;
}

class NeighbourTableIdentity : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    const WordListSource source = romanian_word_list();
    if (!fs::exists(source.dic) || std::system("command -v unmunch >/dev/null 2>&1") != 0) return;
    const Lexicon lexicon =
        make_lexicon(load_word_list(source, romanian_word_list_cache()), kScale);
    dictionaries_ = new Dictionaries;
    dictionaries_->with_table = write_dictionary(lexicon, true);
    dictionaries_->without_table = write_dictionary(lexicon, false);
    std::vector<std::string> forms;
    for (const LexemeEntry& entry : lexicon) {
      for (const LexemeForm& form : entry.forms) forms.push_back(form.inflection_dia);
    }
    const std::vector<std::string> queries = queries_from(forms);
    for (std::size_t i = 0; i < queries.size(); i += kQueryStride) {
      dictionaries_->short_queries.push_back(queries[i]);
    }
  }
  static void TearDownTestSuite() {
    delete dictionaries_;
    dictionaries_ = nullptr;
  }
  void SetUp() override {
    if (dictionaries_ == nullptr) GTEST_SKIP() << "hunspell-ro or unmunch is not installed";
  }

  static Dictionaries* dictionaries_;
};

Dictionaries* NeighbourTableIdentity::dictionaries_ = nullptr;

std::string utf8_of(const fs::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

int count_scans(unsigned, void* counter, void*, void* sql) {
  if (std::string_view(static_cast<const char*>(sql)) == kScanStatement) {
    ++*static_cast<int*>(counter);
  }
  return 0;
}

// One thread per CPU the process is allowed (its affinity mask, which a CI
// runner or taskset narrows below the machine's cores), and at least two so
// that the sharing is exercised.
std::size_t thread_count() {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  const int cpus = sched_getaffinity(0, sizeof allowed, &allowed) == 0
                       ? CPU_COUNT(&allowed)
                       : static_cast<int>(std::thread::hardware_concurrency());
  return static_cast<std::size_t>(std::max(2, cpus));
}

// Calls work(thread, i) for every i below n, spread over thread_count()
// threads; work(thread, ...) always runs on the same thread.
template <typename Work>
void in_parallel(std::size_t n, const Work& work) {
  const std::size_t threads = thread_count();
  std::vector<std::thread> running;
  for (std::size_t t = 0; t < threads; ++t) {
    running.emplace_back([&, t] {
      for (std::size_t i = t; i < n; i += threads) work(t, i);
    });
  }
  for (std::thread& thread : running) thread.join();
}

// What the engine answers for a short query, and what the scan statement
// returns on the same connection.
struct Comparison {
  std::vector<int64_t> engine;
  std::vector<int64_t> scan;
  bool engine_scanned = false;
  bool found_texts_kept = true;
};

Comparison compare_with_the_scan(sqlite3* connection, const std::string& query) {
  Comparison result;
  int scans = 0;
  sqlite3_trace_v2(connection, SQLITE_TRACE_STMT, count_scans, &scans);
  {
    SearchEngine engine(connection, SearchOptions{});
    for (const LexemeMatch& match : engine.lookup_similar(query)) {
      result.engine.push_back(match.lexeme_id);
      result.found_texts_kept = result.found_texts_kept && match.found_text == query;
    }
  }
  sqlite3_trace_v2(connection, 0, nullptr, nullptr);
  result.engine_scanned = scans > 0;
  StatementHandle scan = prepare_statement(connection, kScanStatement);
  scan.bind_text(1, fold_all_diacritics(query));
  while (scan.step_row()) result.scan.push_back(scan.column_int64(0));
  return result;
}

TEST_F(NeighbourTableIdentity, ShortQueriesFindWhatTheScanFindsInItsOrder) {
  const std::vector<std::string>& queries = dictionaries_->short_queries;
  std::vector<Comparison> results(queries.size());
  std::vector<sqlite3*> connections(thread_count(), nullptr);
  for (sqlite3*& connection : connections) {
    ASSERT_EQ(open_dictionary_connection(utf8_of(dictionaries_->with_table), &connection),
              SQLITE_OK);
  }
  in_parallel(queries.size(), [&](std::size_t thread, std::size_t i) {
    results[i] = compare_with_the_scan(connections[thread], queries[i]);
  });
  for (sqlite3* connection : connections) close_dictionary_connection(connection);

  std::size_t found = 0;
  for (std::size_t i = 0; i < queries.size(); ++i) {
    SCOPED_TRACE(queries[i]);
    EXPECT_FALSE(results[i].engine_scanned);
    EXPECT_TRUE(results[i].found_texts_kept);
    EXPECT_EQ(results[i].engine, results[i].scan);
    if (!results[i].scan.empty()) ++found;
  }
  // The set is large and most of it finds something.
  EXPECT_GT(queries.size(), 1500u / kQueryStride);
  EXPECT_GT(found, queries.size() / 2);
}

// Every query answered by one object on each dictionary, shared by all
// threads as a host would share it; returns how many found something.
std::size_t expect_the_same_answers(const fs::path& with_table, const fs::path& without_table,
                                    const std::vector<std::string>& queries) {
  DatabaseState with([&] { return with_table.u16string(); });
  DatabaseState without([&] { return without_table.u16string(); });
  std::vector<Answer> expected(queries.size());
  std::vector<Answer> answered(queries.size());
  in_parallel(queries.size(), [&](std::size_t, std::size_t i) {
    // Position 5: the approximate fallback.
    const std::vector<Argument> arguments = {Argument::text(queries[i]), Argument::absent(),
                                             Argument::absent(),         Argument::absent(),
                                             Argument::absent(),         Argument::boolean(true)};
    expected[i] = search_request(without, arguments);
    answered[i] = search_request(with, arguments);
  });
  std::size_t found = 0;
  for (std::size_t i = 0; i < queries.size(); ++i) {
    SCOPED_TRACE(queries[i]);
    EXPECT_EQ(answered[i], expected[i]);
    if (expected[i].outcome == Outcome::found) ++found;
  }
  return found;
}

TEST_F(NeighbourTableIdentity, RequestsAnswerTheSameWithAndWithoutTheTable) {
  const std::vector<std::string>& queries = dictionaries_->short_queries;
  EXPECT_GT(
      expect_the_same_answers(dictionaries_->with_table, dictionaries_->without_table, queries),
      queries.size() / 2);
}

// The demo dictionary, built with and without the table, answers the same.
TEST(DemoDictionaryNeighbourTable, RequestsAnswerTheSameWithAndWithoutTheTable) {
  Dictionaries demo;
  std::vector<std::string> forms;
  for (const bool neighbour_table : {true, false}) {
    const fs::path path = test::unique_temporary_path("demo");
    builder::BuildOptions options;
    options.neighbour_table = neighbour_table;
    const std::vector<builder::TextInput> inputs = {
        builder::read_dictionary_file(ORZU_DEMO_DICTIONARY_TEXT)};
    builder::write_dictionary_file(builder::parse_dictionary_text(inputs), path, options);
    (neighbour_table ? demo.with_table : demo.without_table) = path;
  }
  {
    sqlite3* connection = nullptr;
    ASSERT_EQ(open_dictionary_connection(utf8_of(demo.with_table), &connection), SQLITE_OK);
    StatementHandle all =
        prepare_statement(connection, "select distinct inflection_dia from lexem");
    while (all.step_row()) forms.push_back(all.column_text(0));
    all.finalize();
    close_dictionary_connection(connection);
  }
  const std::vector<std::string> queries = queries_from(forms);
  EXPECT_GT(expect_the_same_answers(demo.with_table, demo.without_table, queries), 100u);
}

}  // namespace
}  // namespace orzu::realistic
