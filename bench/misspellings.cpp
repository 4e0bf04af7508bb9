/*
 * Draws random forms from the `lexem` table, damages each by one edit and keeps the texts that the
 * table does not contain. draw_misspellings drives the loop: a Query fetches a form by rowid,
 * one_edit changes it, and two more queries reject results that are forms themselves. One seeded
 * generator feeds both the choice of row and the edit, so adding, removing or reordering a draw
 * changes all the texts that follow.
 */
#include "bench/misspellings.h"

#include <sqlite3.h>

#include <memory>
#include <random>
#include <stdexcept>
#include <unordered_set>

#include "text/letters.h"
#include "text/utf8.h"

namespace orzu::bench {
namespace {

// Compared with the code points of the form before the edit, while the next limit is in bytes of
// the folded text after it. Deleting a letter from "carte" passes this test but leaves four bytes
// and fails the other.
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
  // A copy would finalize the same statement a second time.
  Query(const Query&) = delete;
  Query& operator=(const Query&) = delete;

  // The first column of the first row for this parameter, or an empty text.
  std::string first_text(const std::string& parameter) {
    // The draw passes a rowid as text too: SQLite converts "42" to a number when it compares it
    // with rowid.
    sqlite3_bind_text(statement_, 1, parameter.data(), static_cast<int>(parameter.size()),
                      SQLITE_TRANSIENT);
    std::string text;
    if (sqlite3_step(statement_) == SQLITE_ROW) {
      const auto* value = reinterpret_cast<const char*>(sqlite3_column_text(statement_, 0));
      if (value != nullptr) {
        text.assign(value, static_cast<std::size_t>(sqlite3_column_bytes(statement_, 0)));
      }
    }
    // The value is copied out before this, because the reset ends the life of SQLite's pointer.
    // Without the reset the next bind would be refused.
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
    // On an empty table max() still yields a row, holding NULL, which reads as 0. A failed prepare
    // gives 0 as well, and the caller throws for both.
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

// Needs a form of at least two letters: the swap draws below size - 1, which must not be zero. The
// result can equal the input, for instance when two equal neighbours are swapped, so the caller
// must still look it up.
CodePoints one_edit(CodePoints form, std::mt19937_64& random) {
  static const std::vector<char32_t> letters = edit_letters();
  const auto pick = [&random](std::size_t below) {
    // Both bounds of the distribution are inclusive, hence below - 1.
    return std::uniform_int_distribution<std::size_t>(0, below - 1)(random);
  };
  const char32_t letter = letters[pick(letters.size())];
  switch (pick(4)) {
    case 0:
      form[pick(form.size())] = letter;
      break;
    case 1:
      // One more place than there are letters, so that the new letter can also go at the end.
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

}  // namespace

std::vector<std::string> draw_misspellings(const std::string& database, std::size_t count,
                                           uint64_t seed) {
  sqlite3* connection = nullptr;
  if (sqlite3_open_v2(database.c_str(), &connection, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    // SQLite usually hands out a connection even when opening fails, and it has to be closed too.
    sqlite3_close(connection);
    throw std::runtime_error("cannot open " + database);
  }
  // Declared before the queries, so it is destroyed after them; sqlite3_close refuses to close a
  // connection that still has open statements.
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
  // The limit ends the loop on a small table: for count = 10 it gives up after 1000 draws and
  // returns what it has, perhaps nothing.
  for (std::size_t tries = 0; texts.size() < count && tries < count * 100; ++tries) {
    Query& column = (tries % 2 == 0) ? with_diacritics : without_diacritics;
    // A rowid without a row gives an empty text, which the length test below drops.
    const CodePoints form = utf8_decode(column.first_text(std::to_string(row(random))));
    if (form.size() < kShortestForm) continue;
    const std::string text = utf8_encode(one_edit(form, random));
    const std::string folded = fold_all_diacritics(text);
    // The insertion into `seen` stands last because it has a side effect: only texts that passed
    // the other tests are recorded.
    if (folded.size() < kTrigramMinimumBytes || written_with.any(text) ||
        written_without.any(folded) || !seen.insert(text).second) {
      continue;
    }
    texts.push_back(text);
  }
  return texts;
}

}  // namespace orzu::bench
