// The search inside definition bodies: the lexemes of every word of the
// query, their positions in the definitions (table defindex), and the
// definitions ranked by the number of distinct words found, then by how
// closely together they lie.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "database/statement.h"
#include "engine/definition_row.h"
#include "engine/query_forms.h"
#include "engine/query_words.h"
#include "engine/search_engine.h"
#include "engine/sql_placeholders.h"
#include "engine/stop_words.h"

namespace orzu {
namespace {

constexpr std::size_t kDefinitionBatchSize = 400;

// The lexemes of the kept words. Each distinct found text (a word as it
// was looked up) gets a number; a lexeme maps to the number of the last
// text it was found under, so that counting distinct numbers in a
// definition counts distinct words.
class LexemeMap {
 public:
  void add(const LexemeMatches& matches) {
    for (const LexemeMatch& match : matches) {
      const uint32_t word = word_number(match.found_text);
      const auto [entry, inserted] = word_of_lexeme_.try_emplace(match.lexeme_id, word);
      if (inserted) {
        lexemes_in_order_.push_back(match.lexeme_id);
      } else {
        entry->second = word;
      }
    }
  }

  bool empty() const { return lexemes_in_order_.empty(); }

  const uint32_t* word_of(int64_t lexeme_id) const {
    const auto entry = word_of_lexeme_.find(lexeme_id);
    return entry == word_of_lexeme_.end() ? nullptr : &entry->second;
  }

  // The identifiers stand in the text, in decimal; nothing is bound.
  std::string position_query() const {
    std::string sql = "select definition_id, lexem_id, position from defindex where lexem_id in (";
    sql.reserve(sql.size() + 12 * lexemes_in_order_.size() + 1);
    for (std::size_t i = 0; i < lexemes_in_order_.size(); ++i) {
      if (i > 0) sql.push_back(',');
      sql += std::to_string(lexemes_in_order_[i]);
    }
    sql.push_back(')');
    return sql;
  }

 private:
  uint32_t word_number(const std::string& found_text) {
    const auto [entry, inserted] =
        number_of_text_.try_emplace(found_text, static_cast<uint32_t>(number_of_text_.size()));
    return entry->second;
  }

  std::unordered_map<std::string, uint32_t> number_of_text_;
  std::unordered_map<int64_t, uint32_t> word_of_lexeme_;
  std::vector<int64_t> lexemes_in_order_;
};

// What the positions tell about one definition.
struct Occurrences {
  int64_t definition_id = 0;
  // The distinct word numbers: those below 64 as bits, any others listed.
  uint64_t first_words = 0;
  std::vector<uint32_t> other_words;
  int32_t lowest = 0;
  int32_t highest = 0;

  void add(uint32_t word, int32_t position) {
    if (first_words == 0 && other_words.empty()) {
      lowest = highest = position;
    } else {
      lowest = std::min(lowest, position);
      highest = std::max(highest, position);
    }
    if (word < 64) {
      first_words |= uint64_t{1} << word;
    } else if (std::find(other_words.begin(), other_words.end(), word) == other_words.end()) {
      other_words.push_back(word);
    }
  }

  int64_t distinct_words() const {
    return static_cast<int64_t>(std::popcount(first_words) + other_words.size());
  }
};

// The occurrences of each definition met, in the order first met, found
// through an open-addressing table of indexes (a position row costs one
// probe and no allocation once the table is grown).
class OccurrenceTable {
 public:
  OccurrenceTable() : slots_(kInitialSlots, kEmpty) {}

  Occurrences& at(int64_t definition_id) {
    // The rows of one word in one definition come one after the other.
    if (!definitions_.empty() && definitions_[last_].definition_id == definition_id) {
      return definitions_[last_];
    }
    std::size_t slot = slot_of(definition_id);
    while (slots_[slot] != kEmpty) {
      if (definitions_[slots_[slot]].definition_id == definition_id) {
        last_ = slots_[slot];
        return definitions_[last_];
      }
      slot = (slot + 1) & (slots_.size() - 1);
    }
    last_ = static_cast<uint32_t>(definitions_.size());
    slots_[slot] = last_;
    definitions_.emplace_back().definition_id = definition_id;
    if (definitions_.size() * 2 > slots_.size()) grow();
    return definitions_.back();
  }

  const std::vector<Occurrences>& definitions() const { return definitions_; }

 private:
  static constexpr std::size_t kInitialSlots = 1024;  // a power of two
  static constexpr uint32_t kEmpty = UINT32_MAX;

  std::size_t slot_of(int64_t definition_id) const {
    // Fibonacci hashing spreads consecutive identifiers over the table.
    const uint64_t mixed = static_cast<uint64_t>(definition_id) * 0x9E3779B97F4A7C15ULL;
    return static_cast<std::size_t>(mixed >> 32) & (slots_.size() - 1);
  }

  void grow() {
    slots_.assign(slots_.size() * 2, kEmpty);
    for (std::size_t index = 0; index < definitions_.size(); ++index) {
      std::size_t slot = slot_of(definitions_[index].definition_id);
      while (slots_[slot] != kEmpty) slot = (slot + 1) & (slots_.size() - 1);
      slots_[slot] = static_cast<uint32_t>(index);
    }
  }

  std::vector<uint32_t> slots_;
  std::vector<Occurrences> definitions_;
  uint32_t last_ = 0;  // the index of the definition met last
};

// Counts and span are 64-bit: the span of two extreme 32-bit positions and
// the requirement for an extreme missing_words both exceed 32 bits.
struct Candidate {
  int64_t definition_id = 0;
  int64_t found = 0;
  int64_t span = 0;
};

// More words first, then the closer ones; the identifier decides the rest,
// so that an answer never changes from one run to the next.
bool ranks_before(const Candidate& a, const Candidate& b) {
  if (a.found != b.found) return a.found > b.found;
  if (a.span != b.span) return a.span < b.span;
  return a.definition_id < b.definition_id;
}

OccurrenceTable read_occurrences(sqlite3* connection, const LexemeMap& lexemes) {
  OccurrenceTable occurrences;
  StatementHandle statement = prepare_statement(connection, lexemes.position_query());
  // The rows of one lexeme mostly come together, so its word is looked up
  // once per run of rows.
  int64_t last_lexeme = 0;
  const uint32_t* word = nullptr;
  bool looked_up = false;
  while (statement.step_row()) {
    const int64_t lexeme = statement.column_int64(1);
    if (!looked_up || lexeme != last_lexeme) {
      word = lexemes.word_of(lexeme);
      last_lexeme = lexeme;
      looked_up = true;
    }
    if (word == nullptr) continue;
    occurrences.at(statement.column_int64(0)).add(*word, statement.column_int(2));
  }
  return occurrences;
}

std::vector<Candidate> rank_candidates(const OccurrenceTable& occurrences, int64_t kept_words,
                                       int32_t missing_words, int32_t max_results) {
  // A very negative missing_words asks for more words than there are (no
  // definition qualifies); a very large one lets any definition qualify.
  const int64_t required = kept_words - static_cast<int64_t>(missing_words);
  std::vector<Candidate> candidates;
  for (const Occurrences& seen : occurrences.definitions()) {
    const int64_t found = seen.distinct_words();
    if (found < required) continue;
    candidates.push_back(
        Candidate{seen.definition_id, found, static_cast<int64_t>(seen.highest) - seen.lowest});
  }
  std::sort(candidates.begin(), candidates.end(), ranks_before);
  if (max_results > 0 && candidates.size() > static_cast<std::size_t>(max_results)) {
    candidates.resize(static_cast<std::size_t>(max_results));
  }
  return candidates;
}

}  // namespace

DefinitionResults SearchEngine::search_definition_bodies(std::string_view text) {
  search_kind_ = SearchKind::fulltext;
  DefinitionResults results;

  int64_t kept_words = 0;
  LexemeMap lexemes;
  for (std::string_view word : split_query_words(text)) {
    if (is_stop_word(word)) continue;
    ++kept_words;
    if (const auto pattern = match_slashed_pattern(word)) {
      lexemes.add(find_headwords(*pattern, HeadwordKind::regex));
    } else if (has_wildcards(word)) {
      lexemes.add(find_headwords(word, HeadwordKind::wildcards));
    } else {
      lexemes.add(find_headwords(word, HeadwordKind::simple));
    }
  }
  if (lexemes.empty()) return results;

  const std::vector<Candidate> candidates =
      rank_candidates(read_occurrences(connection_, lexemes), kept_words, options_.missing_words,
                      options_.max_results);
  if (candidates.empty()) return results;

  // The bodies of the candidates alone are read and formatted; the rows
  // come in no useful order, so each batch's candidates, sorted by
  // identifier, give each row its rank.
  std::vector<DefinitionResult> fetched(candidates.size());
  std::vector<bool> was_fetched(candidates.size(), false);
  std::vector<std::pair<int64_t, std::size_t>> rank_of_id;
  for (std::size_t start = 0; start < candidates.size(); start += kDefinitionBatchSize) {
    const std::size_t n = std::min(kDefinitionBatchSize, candidates.size() - start);
    StatementHandle statement = prepare_statement(
        connection_,
        "select definition.id, definition.definition, definition.source_id, source.name, "
        "user.user from definition, source, user where definition.id in (" +
            sql_placeholders(n) +
            ") and definition.source_id=source.id and definition.user_id=user.id");
    rank_of_id.clear();
    for (std::size_t k = 0; k < n; ++k) {
      statement.bind_int64(static_cast<int>(k + 1), candidates[start + k].definition_id);
      rank_of_id.emplace_back(candidates[start + k].definition_id, start + k);
    }
    std::sort(rank_of_id.begin(), rank_of_id.end());
    while (statement.step_row()) {
      const int64_t id = statement.column_int64(0);
      const auto found = std::lower_bound(rank_of_id.begin(), rank_of_id.end(),
                                          std::pair<int64_t, std::size_t>{id, 0});
      if (found == rank_of_id.end() || found->first != id) continue;
      fetched[found->second] = definition_from_row(*this, statement, 1);
      was_fetched[found->second] = true;
    }
  }

  results.reserve(candidates.size());
  for (std::size_t rank = 0; rank < candidates.size(); ++rank) {
    if (was_fetched[rank]) results.push_back(std::move(fetched[rank]));
  }
  return results;
}

}  // namespace orzu
