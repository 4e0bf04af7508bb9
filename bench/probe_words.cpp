/*
 * Picks benchmark query texts by sampling the dictionary and testing each candidate with SQL.
 * choose_probe_words builds one Chooser, whose statements are compiled once and reused, and fills
 * the lists in turn. The searches by form go through spread_forms, which walks the table in a
 * fixed order; the words for the search inside definitions come from a frequency ranking of
 * `defindex`. Each reused statement has to be reset before it is bound again.
 */
#include "bench/probe_words.h"

#include <algorithm>
#include <stdexcept>
#include <unordered_map>

#include "bench/statement_plan.h"
#include "engine/stop_words.h"
#include "text/letters.h"
#include "text/query_filter.h"
#include "text/utf8.h"

namespace orzu::bench {
namespace {

// A statement compiled for the life of the chooser.
class Query {
 public:
  Query(sqlite3* connection, const std::string& sql)
      : statement_(prepare_or_throw(connection, sql)) {}
  ~Query() { sqlite3_finalize(statement_); }
  Query(const Query&) = delete;
  Query& operator=(const Query&) = delete;

  // Parameters count from 1, while the columns read below count from 0. Returning the query lets
  // the binds be chained into any().
  Query& bind(int index, const std::string& text) {
    sqlite3_bind_text(statement_, index, text.data(), static_cast<int>(text.size()),
                      SQLITE_TRANSIENT);
    return *this;
  }
  Query& bind(int index, int64_t value) {
    sqlite3_bind_int64(statement_, index, value);
    return *this;
  }
  // False for an error as well as for the end of the rows.
  bool row() { return sqlite3_step(statement_) == SQLITE_ROW; }
  int64_t integer(int column) const { return sqlite3_column_int64(statement_, column); }
  std::string text(int column) const {
    const auto* value = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
    return value ? std::string(value,
                               static_cast<std::size_t>(sqlite3_column_bytes(statement_, column)))
                 : std::string();
  }
  void reset() {
    // A reset alone keeps the old bindings, so they are cleared separately.
    sqlite3_reset(statement_);
    sqlite3_clear_bindings(statement_);
  }
  // True when the statement yields a row for these bindings.
  bool any() {
    const bool found = row();
    reset();
    return found;
  }

 private:
  sqlite3_stmt* statement_;
};

// The filter of the search request keeps the whole text.
bool is_one_word(const std::string& text) {
  if (text.empty()) return false;
  for (char32_t c : utf8_decode(text)) {
    if (!is_word_character(c)) return false;
  }
  // A text with a capital differs from its lower-case version and is refused.
  return to_lower_text(text) == text;
}

// Guarantees one byte per letter, which typos relies on when it measures a form by size() and
// overwrites a single byte.
bool is_ascii_letters(const std::string& text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= 'a' && c <= 'z'; });
}

// Borrows the connection, which must stay open for as long as the Chooser lives, since its
// statements are finalized with it.
class Chooser {
 public:
  explicit Chooser(sqlite3* connection)
      : connection_(connection),
        with_diacritics_(connection, "select 1 from lexem where inflection_dia=? limit 1"),
        without_diacritics_(connection, "select 1 from lexem where inflection=? limit 1"),
        with_definitions_(connection,
                          "select 1 from lexem, lexem_definition where lexem.inflection_dia=? "
                          "and lexem_definition.lexem_id=lexem.id limit 1") {
    Query rows(connection, "select max(rowid) from lexem");
    last_row_ = rows.row() ? rows.integer(0) : 0;
  }

  bool form_exists(const std::string& text) {
    // The text is compared as written with the forms that carry diacritics, and folded with those
    // that do not, so "no form" means that both look-ups failed.
    return with_diacritics_.bind(1, text).any() ||
           without_diacritics_.bind(1, fold_all_diacritics(text)).any();
  }

  // Forms spread evenly over the table that pass `keep`.
  template <typename Keep>
  std::vector<std::string> spread_forms(std::size_t count, const char* column, Keep keep) {
    std::vector<std::string> forms;
    // The condition is >= so that a gap in the rowids still yields a later row. The column name is
    // pasted into the SQL, as a name cannot be bound.
    Query at(connection_, std::string("select ") + column + " from lexem where rowid>=? limit 1");
    // Bounds the work when few forms pass: for count = 10 at most 400 rows are looked at, and the
    // list may come out short.
    const int64_t tries = static_cast<int64_t>(count) * 40;
    for (int64_t i = 0; i < tries && forms.size() < count; ++i) {
      // A prime stride visits rows in a scattered but fixed order.
      const int64_t row = 1 + (i * 7919 * 131) % std::max<int64_t>(last_row_, 1);
      // With 1,000,000 rows the first steps give rows 1, 37390 and 74779. The max() above avoids a
      // modulo by zero on an empty table.
      at.bind(1, row);
      if (at.row()) {
        std::string form = at.text(0);
        // `keep` may run other statements while this one stands on its row, but must not use this
        // one.
        if (keep(form) && std::find(forms.begin(), forms.end(), form) == forms.end()) {
          forms.push_back(std::move(form));
        }
      }
      at.reset();
    }
    return forms;
  }

  std::vector<std::string> exact_hits(std::size_t count) {
    return spread_forms(count, "inflection_dia", [&](const std::string& form) {
      // The test of the letters comes first and spares the query for forms that fail it.
      return is_one_word(form) && with_definitions_.bind(1, form).any();
    });
  }

  std::vector<std::string> exact_misses(const std::vector<std::string>& hits) {
    std::vector<std::string> misses;
    for (const std::string& hit : hits) {
      // "casa" becomes "casaqz", which is still one lower-case word. A result that happens to be a
      // form is left out, so there can be fewer misses than hits.
      std::string miss = hit + "qz";
      if (!form_exists(miss)) misses.push_back(std::move(miss));
    }
    return misses;
  }

  std::vector<std::string> retry_hits(std::size_t count) {
    // Another mark on the same letter: folding gives the same text back.
    static const std::vector<std::pair<std::string, std::string>> swaps = {
        {"ă", "â"}, {"â", "ă"}, {"î", "í"}, {"ș", "ś"}, {"ț", "ť"}};
    std::vector<std::string> texts;
    // Four times as many forms as needed are fetched, because those without any of these letters
    // give nothing.
    for (const std::string& form : spread_forms(count * 4, "inflection_dia", is_one_word)) {
      for (const auto& [from, to] : swaps) {
        const auto at = form.find(from);
        // Only the first pair in the table's order that occurs in the form is tried, at its first
        // place. For "mâine" that is â to ă: "măine" is kept if it is no form itself while "maine"
        // is one without diacritics.
        if (at == std::string::npos) continue;
        std::string text = form;
        text.replace(at, from.size(), to);
        if (!with_diacritics_.bind(1, text).any() &&
            without_diacritics_.bind(1, fold_all_diacritics(text)).any()) {
          texts.push_back(std::move(text));
        }
        break;
      }
      if (texts.size() == count) break;
    }
    return texts;
  }

  // Texts one replaced letter away from a form of the given length range.
  std::vector<std::string> typos(std::size_t count, std::size_t shortest, std::size_t longest) {
    std::vector<std::string> texts;
    const auto forms = spread_forms(count * 4, "inflection", [&](const std::string& form) {
      return is_ascii_letters(form) && form.size() >= shortest && form.size() <= longest;
    });
    for (std::size_t i = 0; i < forms.size() && texts.size() < count; ++i) {
      std::string text = forms[i];
      const std::size_t at = text.size() / 2;
      // Starts at 'q', wraps from 'z' to 'a' and stops at 'p', so 25 letters are tried in the
      // middle place. "masa" is tried as "maqa", then "mara", until no form matches.
      for (char letter = 'q'; letter != 'p'; letter = letter == 'z' ? 'a' : letter + 1) {
        text[at] = letter;
        if (!form_exists(text)) break;
      }
      // Checked again because the loop also ends when every letter tried gave a form; the last of
      // them is then still in place and the text is dropped.
      if (!form_exists(text)) texts.push_back(std::move(text));
    }
    return texts;
  }

  // Lexemes by the number of their word positions, most frequent first,
  // each with a word that names it. `lexem` has no index on `id`, so the
  // names of all of them come from one pass over the table.
  std::vector<std::string> frequent_words(std::size_t count) {
    // Asks for three times the count, as stop words, short words and repeated words are dropped
    // later: 3600 lexemes for 1200 words.
    Query frequency(connection_,
                    "select lexem_id, count(*) as uses from defindex group by lexem_id order by "
                    "uses desc limit " +
                        std::to_string(count * 3));
    std::vector<int64_t> ids;
    while (frequency.row()) ids.push_back(frequency.integer(0));
    if (ids.empty()) return {};

    std::string list;
    for (int64_t id : ids) list += (list.empty() ? "" : ",") + std::to_string(id);
    Query names(connection_, "select id, inflection_dia from lexem where id in (" + list + ")");
    std::unordered_map<int64_t, std::string> name_of;
    while (names.row()) {
      std::string word = names.text(1);
      // size() counts bytes here, so a word of two letters with diacritics can pass.
      if (is_one_word(word) && word.size() >= 3 && !is_stop_word(word)) {
        // The first form of a lexeme that passes the filter names it; later ones are ignored.
        name_of.try_emplace(names.integer(0), std::move(word));
      }
    }
    std::vector<std::string> words;
    // The names arrived in no order of frequency, so walking the ids again restores the ranking.
    // When two lexemes share a word, it keeps its higher rank.
    for (int64_t id : ids) {
      const auto name = name_of.find(id);
      if (name == name_of.end() ||
          std::find(words.begin(), words.end(), name->second) != words.end()) {
        continue;
      }
      words.push_back(name->second);
      if (words.size() == count) break;
    }
    return words;
  }

  std::vector<std::string> co_occurring_pairs(const std::vector<std::string>& words,
                                              std::size_t first, std::size_t count) {
    // Goes from each word to its lexemes and their definitions, and asks for one definition that
    // both reach.
    Query together(connection_,
                   "select 1 from lexem a, defindex da, lexem b, defindex db where "
                   "a.inflection_dia=? and da.lexem_id=a.id and b.inflection_dia=? and "
                   "db.lexem_id=b.id and db.definition_id=da.definition_id limit 1");
    std::vector<std::string> pairs;
    // Steps by two, so no position is used in two pairs: from 100 it tests words 100 and 101, then
    // 102 and 103. A pair that never meets is skipped, not rematched.
    for (std::size_t i = first; i + 1 < words.size() && pairs.size() < count; i += 2) {
      if (together.bind(1, words[i]).bind(2, words[i + 1]).any()) {
        pairs.push_back(words[i] + " " + words[i + 1]);
      }
    }
    return pairs;
  }

 private:
  sqlite3* connection_;
  Query with_diacritics_;
  Query without_diacritics_;
  Query with_definitions_;
  int64_t last_row_ = 0;
};

void require(const std::vector<std::string>& texts, const char* kind) {
  if (texts.empty()) throw std::runtime_error(std::string("no probe text found for ") + kind);
}

}  // namespace

ProbeWords choose_probe_words(sqlite3* connection, std::size_t count) {
  Chooser chooser(connection);
  ProbeWords words;
  words.exact_hits = chooser.exact_hits(count);
  // Built from the hits, so exact_hits must be filled first.
  words.exact_misses = chooser.exact_misses(words.exact_hits);
  words.retry_hits = chooser.retry_hits(count);
  // The last two arguments are the shortest and longest form, both included; replacing a letter
  // keeps the length.
  words.scan_typos = chooser.typos(std::min<std::size_t>(count, 8), 4, 4);
  words.short_typos = chooser.typos(count, 2, 4);
  words.trigram_typos = chooser.typos(std::min<std::size_t>(count, 16), 9, 14);
  words.short_trigram_typos = chooser.typos(count, 5, 8);

  // Frequent words: the first is the common word, the ones around rank 1000
  // (or the last third of a small list) the single words, those near rank 100
  // the pairs.
  const std::vector<std::string> frequent = chooser.frequent_words(1200);
  // Must come before front(), which needs a list that is not empty.
  require(frequent, "the search inside definitions");
  words.common_word = frequent.front();
  // A full list of 1200 words starts at min(1000, 800) = 800, a list of 90 at 60. Being below the
  // size, the start leaves at least one single word.
  const std::size_t single_start = std::min<std::size_t>(1000, frequent.size() * 2 / 3);
  for (std::size_t i = single_start; i < frequent.size() && words.one_words.size() < count; ++i) {
    words.one_words.push_back(frequent[i]);
  }
  // The pairs start at index 100 for 1200 words and at index 9 for 90.
  words.word_pairs = chooser.co_occurring_pairs(
      frequent, std::min<std::size_t>(100, frequent.size() / 10), std::min<std::size_t>(count, 16));

  // Checked once all lists are filled; a short list passes and only an empty one throws.
  require(words.exact_hits, "exact hits");
  require(words.exact_misses, "exact misses");
  require(words.retry_hits, "hits after the retry without diacritics");
  require(words.scan_typos, "four-letter misspellings");
  require(words.short_typos, "short misspellings");
  require(words.trigram_typos, "longer misspellings");
  require(words.short_trigram_typos, "misspellings of five to eight letters");
  require(words.one_words, "single words");
  require(words.word_pairs, "word pairs");
  return words;
}

}  // namespace orzu::bench
