#include "tools/dictionary_builder/trigram_postings.h"

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "database/statement.h"
#include "tools/dictionary_builder/sql_script.h"

namespace orzu::builder {
namespace {

constexpr const char* kDropTables =
    "DROP TABLE IF EXISTS lexem_trigram_posting;"
    "DROP TABLE IF EXISTS lexem_trigram_posting_valid;";

constexpr const char* kCreateTables =
    "CREATE TABLE lexem_trigram_posting ("
    "  trigram TEXT PRIMARY KEY,"
    "  max_frequency INTEGER NOT NULL,"
    "  min_length INTEGER NOT NULL,"
    "  postings BLOB NOT NULL"
    ");"
    "CREATE TABLE lexem_trigram_posting_valid ("
    "  format INTEGER NOT NULL,"
    "  row_count INTEGER NOT NULL,"
    "  token_count INTEGER NOT NULL,"
    "  structure BLOB NOT NULL"
    ");";

// FTS5 keeps its segment structure in this row of its data table.
constexpr const char* kStructureRecord = "SELECT block FROM lexem_trigram_data WHERE id = 10";

// Every trigram occurrence of the index: its text and the row holding it,
// the trigrams in order and each one's rows in rowid order.
constexpr const char* kCreateInstances =
    "CREATE VIRTUAL TABLE temp.lexem_trigram_instance USING fts5vocab(main, lexem_trigram, "
    "instance)";
constexpr const char* kInstances = "SELECT term, doc FROM temp.lexem_trigram_instance";

bool table_exists(sqlite3* connection, const char* name) {
  StatementHandle statement =
      prepare_statement(connection, "SELECT 1 FROM sqlite_schema WHERE name = ?");
  statement.bind_text(1, name);
  return statement.step() == StatementHandle::Step::row;
}

int64_t single_integer(sqlite3* connection, const char* sql) {
  StatementHandle statement = prepare_statement(connection, sql);
  if (!statement.step_row()) throw std::runtime_error(std::string("no row -- ") + sql);
  return statement.column_int64(0);
}

void fail_unless_done(StatementHandle& statement, sqlite3* connection, const char* what) {
  if (statement.last_result() != SQLITE_DONE) {
    throw std::runtime_error(std::string(what) + ": " + sqlite3_errmsg(connection));
  }
}

void put_little_endian(std::string& out, uint64_t value, int bytes) {
  for (int k = 0; k < bytes; ++k) out.push_back(static_cast<char>((value >> (8 * k)) & 0xff));
}

// The rows' lengths in trigrams, indexed by rowid: how many occurrences each
// row holds. Empty when a rowid falls outside 1..limit.
std::vector<uint32_t> row_lengths(sqlite3* connection, int64_t limit) {
  std::vector<uint32_t> lengths(static_cast<std::size_t>(limit) + 1, 0);
  StatementHandle instances = prepare_statement(connection, kInstances);
  while (instances.step_row()) {
    const int64_t rowid = instances.column_int64(1);
    if (rowid < 1 || rowid > limit) return {};
    ++lengths[static_cast<std::size_t>(rowid)];
  }
  fail_unless_done(instances, connection, "reading the trigram index");
  return lengths;
}

struct Posting {
  int64_t rowid;
  uint32_t frequency;
};

class PostingWriter {
 public:
  PostingWriter(sqlite3* connection, const std::vector<uint32_t>& lengths)
      : connection_(connection),
        lengths_(lengths),
        insert_(prepare_statement(connection,
                                  "INSERT INTO lexem_trigram_posting(trigram, max_frequency, "
                                  "min_length, postings) VALUES(?, ?, ?, ?)")) {}

  // False when a frequency or a length does not fit its 16 bits.
  bool write(const std::string& trigram, const std::vector<Posting>& postings) {
    constexpr uint32_t kField = std::numeric_limits<uint16_t>::max();
    std::string blob;
    blob.reserve(postings.size() * kTrigramPostingEntryBytes);
    uint32_t max_frequency = 0;
    uint32_t min_length = kField;
    for (const Posting& posting : postings) {
      const uint32_t length = lengths_[static_cast<std::size_t>(posting.rowid)];
      if (posting.frequency > kField || length > kField) return false;
      max_frequency = std::max(max_frequency, posting.frequency);
      min_length = std::min(min_length, length);
      put_little_endian(blob, static_cast<uint64_t>(posting.rowid), 4);
      put_little_endian(blob, posting.frequency, 2);
      put_little_endian(blob, length, 2);
    }
    insert_.bind_text(1, trigram);
    insert_.bind_int64(2, max_frequency);
    insert_.bind_int64(3, min_length);
    sqlite3_bind_blob(insert_.get(), 4, blob.data(), static_cast<int>(blob.size()),
                      SQLITE_TRANSIENT);
    if (insert_.step() != StatementHandle::Step::done) {
      throw std::runtime_error(std::string("writing the trigram postings: ") +
                               sqlite3_errmsg(connection_));
    }
    insert_.reset();
    entries_ += postings.size();
    return true;
  }

  uint64_t entries() const { return entries_; }

 private:
  sqlite3* connection_;
  const std::vector<uint32_t>& lengths_;
  StatementHandle insert_;
  uint64_t entries_ = 0;
};

// Groups the index's occurrences by trigram and row; false when an entry
// does not fit the layout or the index is not in the order the lists need.
bool write_posting_lists(sqlite3* connection, PostingWriter& writer) {
  StatementHandle instances = prepare_statement(connection, kInstances);
  std::string trigram;
  std::vector<Posting> postings;
  while (instances.step_row()) {
    const std::string_view term = instances.column_view(0);
    const int64_t rowid = instances.column_int64(1);
    if (term != trigram) {
      if (!postings.empty() && !writer.write(trigram, postings)) return false;
      trigram.assign(term);
      postings.clear();
    }
    if (!postings.empty() && postings.back().rowid == rowid) {
      ++postings.back().frequency;
    } else if (postings.empty() || postings.back().rowid < rowid) {
      postings.push_back({rowid, 1});
    } else {
      return false;
    }
  }
  fail_unless_done(instances, connection, "reading the trigram index");
  return postings.empty() || writer.write(trigram, postings);
}

void write_validity(sqlite3* connection, int64_t row_count, int64_t token_count) {
  StatementHandle structure = prepare_statement(connection, kStructureRecord);
  if (!structure.step_row()) throw std::runtime_error("the trigram index has no structure record");
  StatementHandle insert = prepare_statement(
      connection,
      "INSERT INTO lexem_trigram_posting_valid(format, row_count, token_count, structure) "
      "VALUES(?, ?, ?, ?)");
  insert.bind_int64(1, kTrigramPostingsFormat);
  insert.bind_int64(2, row_count);
  insert.bind_int64(3, token_count);
  sqlite3_bind_value(insert.get(), 4, sqlite3_column_value(structure.get(), 0));
  if (insert.step() != StatementHandle::Step::done) {
    throw std::runtime_error(std::string("writing the trigram postings' validity: ") +
                             sqlite3_errmsg(connection));
  }
}

}  // namespace

uint64_t write_trigram_postings(sqlite3* connection) {
  run_sql_script(connection, kDropTables);
  if (!table_exists(connection, "lexem_trigram")) return 0;
  const int64_t row_count = single_integer(connection, "SELECT count(*) FROM lexem_trigram");
  const int64_t highest_rowid =
      single_integer(connection, "SELECT coalesce(max(rowid), 0) FROM lexem_trigram");
  // The builder numbers the rows from 1; a table numbered otherwise (or past
  // the 32 bits of an entry) gets no lists.
  if (highest_rowid > std::numeric_limits<uint32_t>::max() ||
      highest_rowid > 2 * row_count + 1024) {
    return 0;
  }
  run_sql_script(connection, kCreateInstances);
  const std::vector<uint32_t> lengths = row_lengths(connection, highest_rowid);
  run_sql_script(connection, kCreateTables);
  PostingWriter writer(connection, lengths);
  const bool written = !lengths.empty() && write_posting_lists(connection, writer);
  run_sql_script(connection, "DROP TABLE temp.lexem_trigram_instance");
  if (!written) {
    run_sql_script(connection, kDropTables);
    return 0;
  }
  int64_t token_count = 0;
  for (uint32_t length : lengths) token_count += length;
  write_validity(connection, row_count, token_count);
  return writer.entries();
}

}  // namespace orzu::builder
