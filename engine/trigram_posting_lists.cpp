#include "engine/trigram_posting_lists.h"

#include <bit>
#include <cstring>
#include <stdexcept>
#include <string>

#include "database/statement.h"

namespace orzu {
namespace {

// The layout of lexem_trigram_posting this reader knows, and its entry size.
constexpr int64_t kPostingsFormat = 1;
constexpr std::size_t kEntryBytes = 8;

uint32_t little_endian(const unsigned char* bytes, int count) {
  uint32_t value = 0;
  for (int k = count - 1; k >= 0; --k) value = (value << 8) | bytes[k];
  return value;
}

std::string_view blob_view(const StatementHandle& statement, int column) {
  const void* data = sqlite3_column_blob(statement.get(), column);
  const int size = sqlite3_column_bytes(statement.get(), column);
  if (data == nullptr || size <= 0) return {};
  return {static_cast<const char*>(data), static_cast<std::size_t>(size)};
}

}  // namespace

std::optional<TrigramPostingLists> TrigramPostingLists::open(sqlite3* connection) {
  try {
    StatementHandle valid = prepare_statement(
        connection,
        "select format, row_count, token_count, structure from lexem_trigram_posting_valid");
    if (!valid.step_row() || valid.column_int64(0) != kPostingsFormat) return std::nullopt;
    const TrigramIndexTotals totals{valid.column_int64(1), valid.column_int64(2)};
    if (totals.row_count < 0 || totals.token_count < 0) return std::nullopt;
    // FTS5 keeps its segment structure in this row of its data table.
    StatementHandle structure =
        prepare_statement(connection, "select block from lexem_trigram_data where id = 10");
    if (!structure.step_row() || blob_view(structure, 0) != blob_view(valid, 3)) {
      return std::nullopt;
    }
    return TrigramPostingLists(connection, totals);
  } catch (const std::runtime_error&) {
    return std::nullopt;
  }
}

std::optional<TrigramPostingList> TrigramPostingLists::list(std::string_view trigram) const {
  StatementHandle statement = prepare_statement(
      connection_,
      "select max_frequency, min_length, postings from lexem_trigram_posting where trigram = ?");
  statement.bind_text(1, trigram);
  TrigramPostingList list;
  const StatementHandle::Step step = statement.step();
  if (step == StatementHandle::Step::done) return list;
  if (step == StatementHandle::Step::failed) return std::nullopt;
  const std::string_view blob = blob_view(statement, 2);
  if (blob.size() % kEntryBytes != 0) return std::nullopt;
  list.max_frequency = static_cast<uint32_t>(statement.column_int64(0));
  list.min_length = static_cast<uint32_t>(statement.column_int64(1));
  list.postings.resize(blob.size() / kEntryBytes);
  if constexpr (std::endian::native == std::endian::little &&
                sizeof(TrigramPosting) == kEntryBytes) {
    // The entry's layout is the struct's on such a machine.
    std::memcpy(list.postings.data(), blob.data(), blob.size());
    return list;
  }
  const auto* bytes = reinterpret_cast<const unsigned char*>(blob.data());
  for (TrigramPosting& posting : list.postings) {
    posting.rowid = little_endian(bytes, 4);
    posting.frequency = static_cast<uint16_t>(little_endian(bytes + 4, 2));
    posting.length = static_cast<uint16_t>(little_endian(bytes + 6, 2));
    bytes += kEntryBytes;
  }
  return list;
}

}  // namespace orzu
