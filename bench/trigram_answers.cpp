// orzu-trigram-answers: the whole answers of the approximate look-up of a few
// thousand long misspellings, one line each, so that two dictionaries that
// differ only in how their trigram index is built can be compared answer by
// answer (`diff` the two outputs).
//
//   orzu-trigram-answers --db FILE [--count 3000] [--seed 1] [--threads 4]
//
// The misspellings are drawn from the dictionary's own forms (so two files
// with the same `lexem` table give the same texts): a random form of at least
// five letters, written with its diacritics or without them, changed by one
// edit (a letter replaced, inserted or deleted, or two neighbours swapped,
// the letters drawn from a-z and ă â î ș ț). A text is kept when the trigram
// path serves it: its form without diacritics has at least five bytes, and no
// form is written as it is, with or without diacritics, so that the exact
// look-up finds nothing and `similar_fallback` runs. Each line holds the
// text, the number of answer items, the answer's length and a 64-bit FNV-1a
// digest of its bytes. One component object per thread, through the C
// interface, with every option at its default but `similar_fallback`. The
// time the answers took goes to the standard error.
#include <sqlite3.h>
#include <CLI/CLI.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <unordered_set>
#include <vector>

#include "bench/component_client.h"
#include "text/letters.h"
#include "text/utf8.h"

namespace orzu::bench {
namespace {

constexpr std::size_t kShortestForm = 5;  // letters
constexpr std::size_t kTrigramMinimumBytes = 5;

// A statement of the sampling connection, compiled once.
class Query {
 public:
  Query(sqlite3* connection, const char* sql) {
    if (sqlite3_prepare_v2(connection, sql, -1, &statement_, nullptr) != SQLITE_OK) {
      throw std::runtime_error(std::string("cannot prepare: ") + sqlite3_errmsg(connection));
    }
  }
  ~Query() { sqlite3_finalize(statement_); }
  Query(const Query&) = delete;
  Query& operator=(const Query&) = delete;

  // The first column of the first row for this parameter, or an empty text.
  std::string first_text(const std::string& parameter) {
    sqlite3_bind_text(statement_, 1, parameter.data(), static_cast<int>(parameter.size()),
                      SQLITE_TRANSIENT);
    std::string text;
    if (sqlite3_step(statement_) == SQLITE_ROW) {
      const auto* value = reinterpret_cast<const char*>(sqlite3_column_text(statement_, 0));
      if (value != nullptr) {
        text.assign(value, static_cast<std::size_t>(sqlite3_column_bytes(statement_, 0)));
      }
    }
    sqlite3_reset(statement_);
    return text;
  }
  bool any(const std::string& parameter) {
    sqlite3_bind_text(statement_, 1, parameter.data(), static_cast<int>(parameter.size()),
                      SQLITE_TRANSIENT);
    const bool found = sqlite3_step(statement_) == SQLITE_ROW;
    sqlite3_reset(statement_);
    return found;
  }

 private:
  sqlite3_stmt* statement_ = nullptr;
};

int64_t last_rowid(sqlite3* connection) {
  sqlite3_stmt* statement = nullptr;
  int64_t rowid = 0;
  if (sqlite3_prepare_v2(connection, "select max(rowid) from lexem", -1, &statement, nullptr) ==
          SQLITE_OK &&
      sqlite3_step(statement) == SQLITE_ROW) {
    rowid = sqlite3_column_int64(statement, 0);
  }
  sqlite3_finalize(statement);
  return rowid;
}

std::vector<char32_t> edit_letters() {
  std::vector<char32_t> letters;
  for (char32_t c = 'a'; c <= 'z'; ++c) letters.push_back(c);
  for (char32_t c : {U'ă', U'â', U'î', U'ș', U'ț'}) letters.push_back(c);
  return letters;
}

CodePoints one_edit(CodePoints form, std::mt19937_64& random) {
  static const std::vector<char32_t> letters = edit_letters();
  const auto pick = [&random](std::size_t below) {
    return std::uniform_int_distribution<std::size_t>(0, below - 1)(random);
  };
  const char32_t letter = letters[pick(letters.size())];
  switch (pick(4)) {
    case 0:
      form[pick(form.size())] = letter;
      break;
    case 1:
      form.insert(form.begin() + static_cast<std::ptrdiff_t>(pick(form.size() + 1)), letter);
      break;
    case 2:
      form.erase(form.begin() + static_cast<std::ptrdiff_t>(pick(form.size())));
      break;
    default: {
      const std::size_t at = pick(form.size() - 1);
      std::swap(form[at], form[at + 1]);
    }
  }
  return form;
}

std::vector<std::string> draw_misspellings(const std::string& database, std::size_t count,
                                           uint64_t seed) {
  sqlite3* connection = nullptr;
  if (sqlite3_open_v2(database.c_str(), &connection, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    sqlite3_close(connection);
    throw std::runtime_error("cannot open " + database);
  }
  std::unique_ptr<sqlite3, int (*)(sqlite3*)> owner(connection, sqlite3_close);
  const int64_t rows = last_rowid(connection);
  if (rows <= 0) throw std::runtime_error("the dictionary has no forms");
  Query with_diacritics(connection, "select inflection_dia from lexem where rowid=?");
  Query without_diacritics(connection, "select inflection from lexem where rowid=?");
  Query written_with(connection, "select 1 from lexem where inflection_dia=? limit 1");
  Query written_without(connection, "select 1 from lexem where inflection=? limit 1");

  std::mt19937_64 random(seed);
  std::uniform_int_distribution<int64_t> row(1, rows);
  std::vector<std::string> texts;
  std::unordered_set<std::string> seen;
  for (std::size_t tries = 0; texts.size() < count && tries < count * 100; ++tries) {
    Query& column = (tries % 2 == 0) ? with_diacritics : without_diacritics;
    const CodePoints form = utf8_decode(column.first_text(std::to_string(row(random))));
    if (form.size() < kShortestForm) continue;
    const std::string text = utf8_encode(one_edit(form, random));
    const std::string folded = fold_all_diacritics(text);
    if (folded.size() < kTrigramMinimumBytes || written_with.any(text) ||
        written_without.any(folded) || !seen.insert(text).second) {
      continue;
    }
    texts.push_back(text);
  }
  return texts;
}

uint64_t fnv1a(const std::string& bytes) {
  uint64_t hash = 14695981039346656037ull;
  for (unsigned char byte : bytes) {
    hash ^= byte;
    hash *= 1099511628211ull;
  }
  return hash;
}

struct AnswerLine {
  std::size_t items = 0;
  std::size_t bytes = 0;
  uint64_t digest = 0;
};

std::vector<AnswerLine> answer_all(const std::string& database,
                                   const std::vector<std::string>& texts, int threads) {
  std::vector<AnswerLine> lines(texts.size());
  std::vector<std::string> failures(static_cast<std::size_t>(threads));
  std::vector<std::thread> workers;
  for (int t = 0; t < threads; ++t) {
    workers.emplace_back([&, t] {
      try {
        const ComponentClient client(database);
        for (std::size_t i = static_cast<std::size_t>(t); i < texts.size();
             i += static_cast<std::size_t>(threads)) {
          const std::string answer = client.search(texts[i], SearchSwitches{true, false});
          lines[i] = AnswerLine{answer_items(answer), answer.size(), fnv1a(answer)};
        }
      } catch (const std::exception& error) {
        failures[static_cast<std::size_t>(t)] = error.what();
      }
    });
  }
  for (std::thread& worker : workers) worker.join();
  for (const std::string& failure : failures) {
    if (!failure.empty()) throw std::runtime_error(failure);
  }
  return lines;
}

}  // namespace
}  // namespace orzu::bench

int main(int argc, char** argv) {
  CLI::App app{"The answers of the approximate look-up of long misspellings, one line each"};
  std::string database;
  std::size_t count = 3000;
  uint64_t seed = 1;
  int threads = 4;
  app.add_option("--db", database, "the dictionary")->required();
  app.add_option("--count", count, "how many misspellings")->check(CLI::PositiveNumber);
  app.add_option("--seed", seed, "the seed of the drawing");
  app.add_option("--threads", threads, "component objects answering at once")
      ->check(CLI::Range(1, 64));
  CLI11_PARSE(app, argc, argv);
  try {
    const std::vector<std::string> texts = orzu::bench::draw_misspellings(database, count, seed);
    const auto start = std::chrono::steady_clock::now();
    const auto lines = orzu::bench::answer_all(database, texts, threads);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    for (std::size_t i = 0; i < texts.size(); ++i) {
      std::printf("%s\t%zu\t%zu\t%016llx\n", texts[i].c_str(), lines[i].items, lines[i].bytes,
                  static_cast<unsigned long long>(lines[i].digest));
    }
    std::fprintf(stderr, "%zu misspellings answered in %.1f s by %d threads\n", texts.size(),
                 took.count(), threads);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "orzu-trigram-answers: %s\n", error.what());
    return 1;
  }
  return 0;
}
