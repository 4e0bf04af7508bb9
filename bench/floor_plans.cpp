#include "bench/floor_plans.h"

#include <algorithm>
#include <stdexcept>
#include <unordered_map>
#include <unordered_set>

#include "database/database_state.h"
#include "engine/query_words.h"
#include "engine/sql_placeholders.h"
#include "engine/stop_words.h"
#include "engine/trigram_expression.h"
#include "text/edit_distance.h"
#include "text/letters.h"
#include "text/neighbour_keys.h"
#include "text/sql_functions.h"
#include "text/utf8.h"

namespace orzu::bench {
namespace {

constexpr std::size_t kLexemeBatch = 300;
constexpr std::size_t kDefinitionBatch = 400;

void noop_function(sqlite3_context* context, int, sqlite3_value**) {
  sqlite3_result_int(context, 2);
}

// Steps a statement once to its end, calling `row` for each row.
template <typename RowFunction>
void run_step(sqlite3* connection, const PlanStep& step, RowFunction row) {
  sqlite3_stmt* statement = prepare_or_throw(connection, step.sql);
  int index = 1;
  for (const Parameter& parameter : step.parameters) {
    if (const auto* number = std::get_if<int64_t>(&parameter)) {
      sqlite3_bind_int64(statement, index++, *number);
    } else {
      const std::string& text = std::get<std::string>(parameter);
      sqlite3_bind_text(statement, index++, text.data(), static_cast<int>(text.size()),
                        SQLITE_TRANSIENT);
    }
  }
  while (sqlite3_step(statement) == SQLITE_ROW) row(statement);
  sqlite3_finalize(statement);
}

std::string column_text(sqlite3_stmt* statement, int column) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
  return text ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(statement, column)))
              : std::string();
}

}  // namespace

void register_floor_functions(sqlite3* connection) {
  register_sql_functions(connection);
  sqlite3_create_function(connection, "orzu_noop", 2, SQLITE_UTF8, nullptr, noop_function, nullptr,
                          nullptr);
}

bool has_valid_neighbour_table(sqlite3* connection) {
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(connection, "select 1 from lexem_neighbour_valid", -1, &statement,
                         nullptr) != SQLITE_OK) {
    sqlite3_finalize(statement);
    return false;
  }
  const bool valid = sqlite3_step(statement) == SQLITE_ROW;
  sqlite3_finalize(statement);
  return valid;
}

sqlite3* open_like_product(const std::string& path) {
  sqlite3* connection = nullptr;
  if (sqlite3_open_v2(path.c_str(), &connection, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    sqlite3_close(connection);
    throw std::runtime_error("cannot open " + path);
  }
  sqlite3_exec(connection, "PRAGMA cache_size = 80000", nullptr, nullptr, nullptr);
  // The floor reads as bare SQLite reads fastest: through a map of the whole
  // file (the product reads through its own page cache instead, so that a
  // file changed under it cannot bring the process down).
  const std::string map_size = "PRAGMA mmap_size = " + std::to_string(int64_t{1} << 40);
  sqlite3_exec(connection, map_size.c_str(), nullptr, nullptr, nullptr);
  register_floor_functions(connection);
  return connection;
}

std::vector<int64_t> FloorPlanner::run_ids(const PlanStep& step) {
  std::vector<int64_t> ids;
  run_step(connection_, step,
           [&](sqlite3_stmt* statement) { ids.push_back(sqlite3_column_int64(statement, 0)); });
  return ids;
}

FloorPlanner::Lookup FloorPlanner::exact_lookup(std::string_view text, std::string_view column,
                                                StatementPlan& plan) {
  // Default order "exact_match": headwords equal to the text first, then the
  // lexemes that only have it among their forms.
  Lookup lookup;
  lookup.found_text = std::string(text);
  PlanStep headwords{"select distinct id from lexem where lexem=? order by id",
                     {std::string(text)},
                     {ColumnKind::integer}};
  PlanStep forms{
      "select distinct id from lexem where " + std::string(column) + "=? and lexem!=? order by id",
      {std::string(text), std::string(text)},
      {ColumnKind::integer}};
  lookup.lexeme_ids = run_ids(headwords);
  const std::vector<int64_t> more = run_ids(forms);
  lookup.lexeme_ids.insert(lookup.lexeme_ids.end(), more.begin(), more.end());
  plan.steps.push_back(std::move(headwords));
  plan.steps.push_back(std::move(forms));
  return lookup;
}

FloorPlanner::Lookup FloorPlanner::simple_headwords(std::string_view query, StatementPlan& plan) {
  if (has_non_ascii(query)) {  // "original_all"
    Lookup found = exact_lookup(query, "inflection_dia", plan);
    if (!found.lexeme_ids.empty()) return found;
  }
  return exact_lookup(fold_all_diacritics(query), "inflection", plan);  // "all" or the retry
}

std::vector<int64_t> FloorPlanner::similar_lookup(std::string_view text, StatementPlan& plan,
                                                  bool& probed) {
  const std::string folded = fold_all_diacritics(text);
  std::vector<int64_t> ids;
  if (folded.size() >= 5) {
    PlanStep probe{"select 1 from lexem_trigram limit 1", {}, {ColumnKind::integer}};
    bool usable = true;
    if (!probed) {
      sqlite3_stmt* statement = nullptr;
      usable =
          sqlite3_prepare_v2(connection_, probe.sql.c_str(), -1, &statement, nullptr) == SQLITE_OK;
      sqlite3_finalize(statement);
      if (usable) plan.steps.push_back(probe);
      probed = true;
    }
    if (usable) {
      PlanStep trigram{
          "select lex_id, lexem, inflection from lexem_trigram where inflection match ? order by "
          "bm25(lexem_trigram) limit 1000",
          {trigram_expression(folded)},
          {ColumnKind::integer, ColumnKind::unread, ColumnKind::text}};
      run_step(connection_, trigram, [&](sqlite3_stmt* statement) {
        if (edit_distance(column_text(statement, 2), folded) < 2) {
          ids.push_back(sqlite3_column_int64(statement, 0));
        }
      });
      plan.steps.push_back(std::move(trigram));
      return ids;
    }
  }
  if (folded.size() <= kNeighbourQueryMaxBytes && has_neighbour_table()) {
    return neighbour_lookup(folded, plan);
  }
  // What the scan finds, with the real distance; the floor then scans with
  // the no-op in its place.
  PlanStep scan{"select distinct id, lexem from lexem where similar(inflection, ?) < 2",
                {folded},
                {ColumnKind::integer, ColumnKind::unread}};
  ids = run_ids(scan);
  scan.sql = "select distinct id, lexem from lexem where orzu_noop(inflection, ?) < 2";
  plan.steps.push_back(std::move(scan));
  return ids;
}

bool FloorPlanner::has_neighbour_table() {
  if (neighbour_table_ == -1) neighbour_table_ = has_valid_neighbour_table(connection_) ? 1 : 0;
  return neighbour_table_ == 1;
}

std::vector<int64_t> FloorPlanner::neighbour_lookup(const std::string& folded,
                                                    StatementPlan& plan) {
  plan.steps.push_back({"select 1 from lexem_neighbour_valid", {}, {ColumnKind::integer}});
  plan.steps.push_back(
      {"explain query plan select distinct id, lexem from lexem where similar(inflection, ?) < 2",
       {},
       {ColumnKind::unread, ColumnKind::unread, ColumnKind::unread, ColumnKind::text}});
  plan.steps.push_back({"pragma index_xinfo('lexem_by_lexem')",
                        {},
                        {ColumnKind::unread, ColumnKind::unread, ColumnKind::text,
                         ColumnKind::integer, ColumnKind::text, ColumnKind::integer}});
  std::vector<std::string> forms;
  for (const std::string& key : neighbour_keys(folded)) {
    PlanStep step{"select inflection from lexem_neighbour where neighbour_key = ?",
                  {key},
                  {ColumnKind::text}};
    run_step(connection_, step, [&](sqlite3_stmt* statement) {
      std::string form = column_text(statement, 0);
      if (edit_distance(form, folded) < 2) forms.push_back(std::move(form));
    });
    plan.steps.push_back(std::move(step));
  }
  std::sort(forms.begin(), forms.end());
  forms.erase(std::unique(forms.begin(), forms.end()), forms.end());
  // The pairs (headword, id) in the headword index's order, each once.
  std::vector<std::pair<std::string, int64_t>> pairs;
  for (const std::string& form : forms) {
    PlanStep step{"select rowid, id, lexem from lexem where inflection = ?",
                  {form},
                  {ColumnKind::integer, ColumnKind::integer, ColumnKind::text}};
    run_step(connection_, step, [&](sqlite3_stmt* statement) {
      pairs.emplace_back(column_text(statement, 2), sqlite3_column_int64(statement, 1));
    });
    plan.steps.push_back(std::move(step));
  }
  std::sort(pairs.begin(), pairs.end());
  pairs.erase(std::unique(pairs.begin(), pairs.end()), pairs.end());
  std::vector<int64_t> ids;
  for (const auto& pair : pairs) ids.push_back(pair.second);
  return ids;
}

FloorPlanner::Lookup FloorPlanner::similar_headwords(std::string_view query, StatementPlan& plan,
                                                     bool& probed) {
  Lookup lookup;
  lookup.found_text = std::string(query);
  if (has_non_ascii(query)) {
    lookup.lexeme_ids = similar_lookup(query, plan, probed);
    if (!lookup.lexeme_ids.empty()) return lookup;
  }
  lookup.lexeme_ids = similar_lookup(fold_all_diacritics(query), plan, probed);
  return lookup;
}

std::size_t FloorPlanner::definitions_for(const std::vector<int64_t>& lexeme_ids,
                                          StatementPlan& plan) {
  std::unordered_set<int64_t> delivered;
  for (std::size_t start = 0; start < lexeme_ids.size(); start += kLexemeBatch) {
    const std::size_t n = std::min(kLexemeBatch, lexeme_ids.size() - start);
    std::string sql =
        "select definition.id, definition.definition, definition.source_id, source.name, "
        "user.user from definition, source, user, lexem_definition where "
        "lexem_definition.lexem_id in (" +
        sql_placeholders(n) +
        ") and lexem_definition.definition_id=definition.id and "
        "definition.source_id=source.id and definition.user_id=user.id order by case "
        "lexem_definition.lexem_id ";
    for (std::size_t k = 0; k < n; ++k) sql += "when ? then " + std::to_string(k) + " ";
    sql += "else " + std::to_string(n) + " end, definition.source_id, definition.id";
    PlanStep step{std::move(sql),
                  {},
                  {ColumnKind::integer, ColumnKind::text, ColumnKind::integer, ColumnKind::text,
                   ColumnKind::text}};
    for (int pass = 0; pass < 2; ++pass) {
      for (std::size_t k = 0; k < n; ++k) step.parameters.emplace_back(lexeme_ids[start + k]);
    }
    for (int64_t id : run_ids(step)) delivered.insert(id);
    plan.steps.push_back(std::move(step));
  }
  return delivered.size();
}

PlannedRequest FloorPlanner::headword_search(std::string_view query, bool similar_fallback) {
  PlannedRequest request;
  const Lookup found = simple_headwords(query, request.plan);
  if (!found.lexeme_ids.empty())
    request.definitions = definitions_for(found.lexeme_ids, request.plan);
  if (request.definitions == 0 && similar_fallback) {
    bool probed = false;
    const Lookup similar = similar_headwords(query, request.plan, probed);
    if (!similar.lexeme_ids.empty()) {
      request.definitions = definitions_for(similar.lexeme_ids, request.plan);
    }
  }
  return request;
}

PlannedRequest FloorPlanner::definition_text_search(std::string_view query) {
  PlannedRequest request;
  std::unordered_map<int64_t, std::string> lexemes;
  std::vector<int64_t> lexeme_order;  // the position query lists each once
  int kept_words = 0;
  for (const std::string_view word : split_query_words(query)) {
    if (is_stop_word(word)) continue;
    ++kept_words;
    const Lookup found = simple_headwords(word, request.plan);
    for (int64_t id : found.lexeme_ids) {
      if (lexemes.emplace(id, found.found_text).second) lexeme_order.push_back(id);
      lexemes[id] = found.found_text;
    }
  }
  if (lexemes.empty()) return request;

  std::string sql = "select definition_id, lexem_id, position from defindex where lexem_id in (";
  for (std::size_t i = 0; i < lexeme_order.size(); ++i) {
    if (i > 0) sql += ',';
    sql += std::to_string(lexeme_order[i]);
  }
  sql += ')';
  PlanStep positions{
      std::move(sql), {}, {ColumnKind::integer, ColumnKind::integer, ColumnKind::integer}};

  struct Seen {
    std::unordered_set<std::string> words;
    int32_t lowest = 0;
    int32_t highest = 0;
  };
  std::unordered_map<int64_t, Seen> seen;
  run_step(connection_, positions, [&](sqlite3_stmt* statement) {
    const int64_t definition = sqlite3_column_int64(statement, 0);
    const auto lexeme = lexemes.find(sqlite3_column_int64(statement, 1));
    if (lexeme == lexemes.end()) return;
    const int32_t position = sqlite3_column_int(statement, 2);
    auto [entry, inserted] = seen.try_emplace(definition);
    if (inserted) entry->second.lowest = entry->second.highest = position;
    entry->second.words.insert(lexeme->second);
    entry->second.lowest = std::min(entry->second.lowest, position);
    entry->second.highest = std::max(entry->second.highest, position);
  });
  request.plan.steps.push_back(std::move(positions));

  struct Candidate {
    int64_t definition;
    int32_t found;
    int32_t span;
  };
  std::vector<Candidate> candidates;
  for (const auto& [definition, entry] : seen) {
    const auto found = static_cast<int32_t>(entry.words.size());
    if (found >= kept_words)
      candidates.push_back({definition, found, entry.highest - entry.lowest});
  }
  std::sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
    if (a.found != b.found) return a.found > b.found;
    if (a.span != b.span) return a.span < b.span;
    return a.definition < b.definition;
  });
  for (std::size_t start = 0; start < candidates.size(); start += kDefinitionBatch) {
    const std::size_t n = std::min(kDefinitionBatch, candidates.size() - start);
    PlanStep step{
        "select definition.id, definition.definition, definition.source_id, source.name, "
        "user.user from definition, source, user where definition.id in (" +
            sql_placeholders(n) +
            ") and definition.source_id=source.id and definition.user_id=user.id",
        {},
        {ColumnKind::integer, ColumnKind::text, ColumnKind::integer, ColumnKind::text,
         ColumnKind::text}};
    for (std::size_t k = 0; k < n; ++k)
      step.parameters.emplace_back(candidates[start + k].definition);
    request.definitions += run_ids(step).size();
    request.plan.steps.push_back(std::move(step));
  }
  return request;
}

PlannedRequest FloorPlanner::source_list() {
  PlannedRequest request;
  PlanStep step{"select id, shortname, name from source order by id",
                {},
                {ColumnKind::integer, ColumnKind::text, ColumnKind::text}};
  request.definitions = run_ids(step).size();
  request.plan.steps.push_back(std::move(step));
  return request;
}

}  // namespace orzu::bench
