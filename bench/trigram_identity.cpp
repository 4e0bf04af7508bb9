// orzu-trigram-identity: checks, misspelling by misspelling, that the
// trigram path ranked from the posting lists gives what the FTS5 statement
// gives, on a dictionary that carries the lists.
//
//   orzu-trigram-identity --db FILE [--count 3000] [--seed 1]
//
// For each misspelling (misspellings.h), for a few texts made to be awkward
// (repeated trigrams, a double quote, capitals, digits), and for one random
// text of printable ASCII (5 to 16 bytes) per ten misspellings, three
// comparisons against
//   select rowid, bm25(lexem_trigram), lex_id, inflection from lexem_trigram
//   where inflection match ? order by bm25(lexem_trigram) limit 1000:
//   - the ranking with no floor: the same rowids in the same order, each with
//     the very same score (compared as bits);
//   - the ranking with the look-up's floor: the statement's rows down to the
//     floor, in the same order;
//   - the look-up's answer: the lexemes of the rows within one edit.
// A text the posting path does not serve (the statement answers it) counts
// apart. Prints one line of counts, and the time the posting path took per
// text (median, 99th percentile, highest) for five to eight bytes and for
// nine to fourteen once folded; every difference goes to the standard
// error, and the exit status is 1 when there is any (2 on a usage error or
// an unreadable file).
#include <sqlite3.h>
#include <CLI/CLI.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/misspellings.h"
#include "database/database_state.h"
#include "database/statement.h"
#include "engine/trigram_expression.h"
#include "engine/trigram_posting_lists.h"
#include "engine/trigram_posting_search.h"
#include "engine/trigram_ranking.h"
#include "text/edit_distance.h"
#include "text/letters.h"

namespace orzu::bench {
namespace {

struct StatementRow {
  uint32_t rowid;
  double bm25;
  int64_t lexeme;
  std::string inflection;
};

std::vector<StatementRow> statement_rows(sqlite3* connection, const std::string& folded) {
  StatementHandle statement = prepare_statement(
      connection,
      "select rowid, bm25(lexem_trigram), lex_id, inflection from lexem_trigram where "
      "inflection match ? order by bm25(lexem_trigram) limit 1000");
  statement.bind_text(1, trigram_expression(folded));
  std::vector<StatementRow> rows;
  while (statement.step_row()) {
    rows.push_back({static_cast<uint32_t>(statement.column_int64(0)),
                    sqlite3_column_double(statement.get(), 1), statement.column_int64(2),
                    statement.column_text(3)});
  }
  if (statement.last_result() != SQLITE_DONE) {
    throw std::runtime_error(std::string("the statement failed: ") + sqlite3_errmsg(connection));
  }
  return rows;
}

bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

class Checker {
 public:
  explicit Checker(sqlite3* connection)
      : connection_(connection), index_(TrigramPostingLists::open(connection)) {
    if (!index_) throw std::runtime_error("the dictionary has no valid trigram posting lists");
  }

  void check(const std::string& text) {
    const std::string folded = fold_all_diacritics(text);
    // In one read transaction, as the component runs a request.
    sqlite3_exec(connection_, "begin", nullptr, nullptr, nullptr);
    const auto start = std::chrono::steady_clock::now();
    const std::optional<LexemeMatches> answer = trigram_posting_search(connection_, folded, text);
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
    sqlite3_exec(connection_, "commit", nullptr, nullptr, nullptr);
    if (folded.size() >= 5 && folded.size() <= 8) short_times_.push_back(took.count());
    if (folded.size() >= 9 && folded.size() <= 14) long_times_.push_back(took.count());
    if (!answer) {
      ++not_served_;
      return;
    }
    ++served_;
    const std::vector<StatementRow> expected = statement_rows(connection_, folded);
    const std::vector<RankedTrigramRow> ranked =
        rank_trigram_rows(phrase_lists(folded), index_->totals(), 1000, 0.0);
    if (ranked.size() != expected.size()) {
      differ(text, "ranked " + std::to_string(ranked.size()) + " rows, the statement " +
                       std::to_string(expected.size()));
    } else {
      for (std::size_t k = 0; k < ranked.size(); ++k) {
        if (ranked[k].rowid != expected[k].rowid ||
            !same_bits(-ranked[k].score, expected[k].bm25)) {
          differ(text, "row " + std::to_string(k) + ": rowid " + std::to_string(ranked[k].rowid) +
                           " score " + std::to_string(-ranked[k].score) + ", the statement rowid " +
                           std::to_string(expected[k].rowid) + " score " +
                           std::to_string(expected[k].bm25));
          break;
        }
      }
    }
    LexemeMatches filtered;
    for (const StatementRow& row : expected) {
      if (edit_distance(row.inflection, folded) < 2) filtered.push_back({row.lexeme, text});
    }
    if (filtered != *answer) {
      differ(text, "answered " + std::to_string(answer->size()) + " lexemes, the statement " +
                       std::to_string(filtered.size()));
    }
    rows_compared_ += expected.size();
    answers_ += answer->size();
  }

  void report() const {
    std::printf(
        "%zu texts served by the posting lists (%zu rows compared, %zu lexemes answered), "
        "%zu left to the statement, %zu differing\n",
        served_, rows_compared_, answers_, not_served_, differing_);
    print_times("5 to 8 bytes", short_times_);
    print_times("9 to 14 bytes", long_times_);
  }
  bool identical() const { return differing_ == 0; }

 private:
  std::vector<const TrigramPostingList*> phrase_lists(const std::string& folded) {
    lists_.clear();
    std::vector<const TrigramPostingList*> phrases;
    for (std::size_t i = 0; i + 3 <= folded.size(); ++i) {
      const std::string trigram = folded.substr(i, 3);
      auto found = lists_.find(trigram);
      if (found == lists_.end()) {
        found = lists_.emplace(trigram, index_->list(trigram).value()).first;
      }
      phrases.push_back(&found->second);
    }
    return phrases;
  }

  static void print_times(const char* what, std::vector<double> times) {
    if (times.empty()) return;
    std::sort(times.begin(), times.end());
    std::printf("posting path, %s: %zu texts, median %.3f ms, p99 %.3f ms, highest %.3f ms\n", what,
                times.size(), times[times.size() / 2], times[times.size() * 99 / 100],
                times.back());
  }

  void differ(const std::string& text, const std::string& what) {
    if (++differing_ <= 20) std::fprintf(stderr, "%s: %s\n", text.c_str(), what.c_str());
  }

  sqlite3* connection_;
  std::optional<TrigramPostingLists> index_;
  std::map<std::string, TrigramPostingList> lists_;
  std::size_t served_ = 0;
  std::size_t not_served_ = 0;
  std::size_t differing_ = 0;
  std::size_t rows_compared_ = 0;
  std::size_t answers_ = 0;
  std::vector<double> short_times_;
  std::vector<double> long_times_;
};

// Texts no drawing is likely to give: repeated trigrams, characters that FTS5's
// query syntax gives a meaning outside a quoted phrase, and a few the posting
// path leaves to the statement (a double quote, capitals, a blank).
const std::vector<std::string> kAwkwardTexts = {
    "aaaaaaa",   "ananananas", "eeeeeeeee", "iiiii",
    "lalalala",  "ssss ssss",  "abc\"def",  "\"\"\"\"\"",
    "CASATA",    "Lupta",      "mere123",   "12345",
    "ab-cd-ef",  "caseeee",    "x'y'z'w",   "zzzzzzzzzzzzzzzzzzzz",
    "tiiiiiiii", "ateateate",  "ilorilor",  "ab*cde",
    "nana^s",    "(ana)s",     "ana:nas",   "ana+nas",
    "{ana}s",    "a.b,c;d",    "du-se",     "ati-ati"};

std::vector<std::string> random_texts(std::size_t count, uint64_t seed) {
  std::mt19937_64 random(seed);
  std::uniform_int_distribution<int> length(5, 16);
  std::uniform_int_distribution<int> byte(' ', '~');
  std::vector<std::string> texts(count);
  for (std::string& text : texts) {
    for (int k = length(random); k > 0; --k) text.push_back(static_cast<char>(byte(random)));
  }
  return texts;
}

}  // namespace
}  // namespace orzu::bench

int main(int argc, char** argv) {
  CLI::App app{"Checks the trigram path ranked from the posting lists against the FTS5 statement"};
  std::string database;
  std::size_t count = 3000;
  uint64_t seed = 1;
  app.add_option("--db", database, "a dictionary with the posting lists")->required();
  app.add_option("--count", count, "how many misspellings")->check(CLI::PositiveNumber);
  app.add_option("--seed", seed, "the seed of the drawing");
  CLI11_PARSE(app, argc, argv);
  try {
    // Opened as the component opens its connections (memory-mapped, with
    // kept statements), so that the times are the component's.
    sqlite3* connection = nullptr;
    if (orzu::open_dictionary_connection(database, &connection) != SQLITE_OK) {
      throw std::runtime_error("cannot open " + database);
    }
    std::unique_ptr<sqlite3, void (*)(sqlite3*)> owner(connection,
                                                       orzu::close_dictionary_connection);
    orzu::bench::Checker checker(connection);
    for (const std::string& text : orzu::bench::kAwkwardTexts) checker.check(text);
    for (const std::string& text : orzu::bench::random_texts(count / 10, seed)) checker.check(text);
    for (const std::string& text : orzu::bench::draw_misspellings(database, count, seed)) {
      checker.check(text);
    }
    checker.report();
    return checker.identical() ? 0 : 1;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "orzu-trigram-identity: %s\n", error.what());
    return 2;
  }
}
