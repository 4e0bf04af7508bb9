// Definition retrieval: the definitions of a list of lexemes, ordered,
// de-duplicated and limited, and one definition by its identifier.
#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "database/statement.h"
#include "engine/definition_row.h"
#include "engine/search_engine.h"
#include "engine/sql_placeholders.h"

namespace orzu {
namespace {

// At most this many lexeme identifiers go into one statement; with the
// lexeme order it carries twice as many parameters plus the source filter.
constexpr std::size_t kLexemeBatchSize = 300;

// The statement for one batch of n lexemes. With the lexeme order the rows
// rank by the position of their lexeme in the batch (0 for the first), a
// lexeme listed twice by its first position.
std::string batch_statement(std::size_t n, std::string_view label_column, bool source_filter,
                            bool lexeme_order) {
  std::string sql;
  sql.reserve(400 + 4 * n + (lexeme_order ? 20 * n : 0));
  sql += "select definition.id, definition.definition, definition.source_id, source.";
  sql += label_column;
  sql +=
      ", user.user from definition, source, user, lexem_definition"
      " where lexem_definition.lexem_id in (";
  sql += sql_placeholders(n);
  sql +=
      ") and lexem_definition.definition_id=definition.id"
      " and definition.source_id=source.id and definition.user_id=user.id";
  if (source_filter) sql += " and definition.source_id=?";
  if (lexeme_order) {
    sql += " order by case lexem_definition.lexem_id ";
    for (std::size_t k = 0; k < n; ++k) {
      sql += "when ? then ";
      sql += std::to_string(k);
      sql += ' ';
    }
    sql += "else ";
    sql += std::to_string(n);
    sql += " end, definition.source_id, definition.id";
  } else {
    sql += " order by definition.source_id, definition.id";
  }
  return sql;
}

// Batches of up to this many lexemes, which nearly every headword look-up
// makes, have their statements written once for the process, for each
// choice of label, source filter and order; larger batches write their own.
constexpr std::size_t kSmallBatchSize = 8;

// The place of one small batch's statement in the table below.
std::size_t small_batch_index(std::size_t n, SourceLabel label, bool source_filter,
                              bool lexeme_order) {
  const auto label_index = static_cast<std::size_t>(label);  // name 0, shortname 1
  return (((n - 1) * 2 + label_index) * 2 + (source_filter ? 1 : 0)) * 2 + (lexeme_order ? 1 : 0);
}

const std::string& small_batch_statement(std::size_t n, SourceLabel label, bool source_filter,
                                         bool lexeme_order) {
  using Table = std::array<std::string, kSmallBatchSize * 2 * 2 * 2>;
  static const Table statements = [] {
    Table table;
    for (std::size_t size = 1; size <= kSmallBatchSize; ++size) {
      for (const SourceLabel each_label : {SourceLabel::name, SourceLabel::shortname}) {
        for (const bool filter : {false, true}) {
          for (const bool order : {false, true}) {
            table[small_batch_index(size, each_label, filter, order)] =
                batch_statement(size, source_label_column(each_label), filter, order);
          }
        }
      }
    }
    return table;
  }();
  return statements[small_batch_index(n, label, source_filter, lexeme_order)];
}

// The statement of a batch of n lexemes (n >= 1): a small batch's from the
// table above, any other written into `written`.
std::string_view batch_statement_text(std::size_t n, SourceLabel label, bool source_filter,
                                      bool lexeme_order, std::string& written) {
  if (n <= kSmallBatchSize) return small_batch_statement(n, label, source_filter, lexeme_order);
  written = batch_statement(n, source_label_column(label), source_filter, lexeme_order);
  return written;
}

}  // namespace

DefinitionResult definition_from_row(SearchEngine& engine, const StatementHandle& row,
                                     int first_column) {
  DefinitionResult item;
  item.source_id = row.column_int(first_column + 1);
  item.text = engine.format_definition(row.column_view(first_column), item.source_id);
  item.source_name = engine.output_label(row.column_view(first_column + 2));
  item.user = engine.output_label(row.column_view(first_column + 3));
  return item;
}

DefinitionResults SearchEngine::definitions_for_lexemes(const LexemeMatches& matches) {
  DefinitionResults results;
  if (matches.empty()) return results;
  const bool lexeme_order = result_order_ == ResultOrder::exact_match;
  const bool source_filter = options_.source_id != 0;
  const auto limit = static_cast<std::size_t>(options_.max_results);
  // A definition reached through several lexemes is delivered once, at its
  // first place, across batches too.
  std::unordered_set<int64_t> delivered;

  for (std::size_t start = 0; start < matches.size(); start += kLexemeBatchSize) {
    const std::size_t n = std::min(kLexemeBatchSize, matches.size() - start);
    std::string written;
    StatementHandle statement = prepare_statement(
        connection_, batch_statement_text(n, source_label_, source_filter, lexeme_order, written));
    int index = 1;
    for (std::size_t k = 0; k < n; ++k) statement.bind_int64(index++, matches[start + k].lexeme_id);
    if (source_filter) statement.bind_int(index++, options_.source_id);
    if (lexeme_order) {
      for (std::size_t k = 0; k < n; ++k) {
        statement.bind_int64(index++, matches[start + k].lexeme_id);
      }
    }
    while (statement.step_row()) {
      if (!delivered.insert(statement.column_int64(0)).second) continue;
      results.push_back(definition_from_row(*this, statement, 1));
      if (limit > 0 && results.size() >= limit) return results;
    }
  }
  return results;
}

DefinitionResult SearchEngine::definition_by_id(int64_t definition_id) {
  std::string sql = "select definition.definition, definition.source_id, source.";
  sql += source_label_column(source_label_);
  sql +=
      ", user.user from definition, source, user where definition.id=?"
      " and definition.source_id=source.id and definition.user_id=user.id";
  const bool source_filter = options_.source_id != 0;
  if (source_filter) sql += " and source.id=?";
  StatementHandle statement = prepare_statement(connection_, sql);
  statement.bind_int64(1, definition_id);
  if (source_filter) statement.bind_int(2, options_.source_id);
  if (!statement.step_row()) return {};
  return definition_from_row(*this, statement, 0);
}

}  // namespace orzu
