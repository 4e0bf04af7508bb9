/*
 * Answers lookups from an SQLite dictionary file that many requests may use at once. The open file
 * and the tables read from it live in a generation; a request takes a shared pointer to the
 * current one and keeps it to its end, so reopen() can put another in place without disturbing
 * requests under way. DEFINE and MATCH ask a search engine for the lexemes that fit, keep what
 * belongs to the selected databases, charge each item to the request's budget and then order the
 * items by database. The database list, counts and lexeme tables are read once per generation, on
 * first use.
 */
#include "front/serve/dictionary.h"

#include <algorithm>
#include <set>
#include <unordered_map>
#include <utility>

#include "database/statement.h"
#include "engine/query_forms.h"
#include "engine/search_engine.h"
#include "requests/argument.h"
#include "requests/requests.h"
#include "text/query_filter.h"
#include "text/sql_functions.h"
#include "text/utf16.h"

namespace orzu::serve {
namespace {

// The most definitions the `word` strategy reads for one word of the query:
// a word in every other definition says nothing of the headwords anyway.
constexpr std::size_t kMaxWordDefinitions = 20000;

// A DICT atom from a short name written without diacritics.
std::string atom_of(std::string_view name) {
  std::string atom;
  for (const char c : name) {
    // Works byte by byte: "DEX '98" becomes "DEX__98", and a character of two bytes becomes two
    // underscores.
    const bool kept = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                      c == '-' || c == '_';
    atom += kept ? c : '_';
  }
  return atom.empty() ? std::string("db") : atom;
}

std::vector<DatabaseInfo> databases_of(const std::vector<SourceInfo>& ascii,
                                       const std::vector<SourceInfo>& described) {
  std::vector<DatabaseInfo> databases;
  std::set<std::string> taken = {"*", "!"};
  for (std::size_t i = 0; i < ascii.size(); ++i) {
    DatabaseInfo database;
    database.source_id = ascii[i].id;
    database.name = atom_of(ascii[i].shortname);
    // If two sources both come out as "DEX" and the later one has id 27, that one is listed as
    // "DEX-27".
    if (!taken.insert(database.name).second) {
      database.name += "-" + std::to_string(database.source_id);
      taken.insert(database.name);
    }
    // The two lists are paired by position, so both must come in the same order; where the second
    // is shorter, the name from the first is used.
    database.description = i < described.size() ? described[i].name : ascii[i].name;
    databases.push_back(std::move(database));
  }
  return databases;
}

// One read transaction around the statements of a request: the file is
// locked (and checked for a journal) once for the request rather than once
// per statement. A step that fails leaves the statements to run on their own,
// as they would without it.
class ReadTransaction {
 public:
  explicit ReadTransaction(sqlite3* connection) : connection_(connection) {
    StatementHandle begin = prepare_statement(connection, "begin");
    // Remembered so that the destructor ends only a transaction that did begin.
    open_ = begin.step() == StatementHandle::Step::done;
  }
  ~ReadTransaction() {
    if (!open_) return;
    StatementHandle end = prepare_statement(connection_, "commit");
    // After a failed commit the connection would still be inside the transaction, and its next
    // begin would fail; the rollback is there to end it.
    if (end.step() != StatementHandle::Step::done) {
      sqlite3_exec(connection_, "rollback", nullptr, nullptr, nullptr);
    }
  }
  // A copy would end the same transaction a second time.
  ReadTransaction(const ReadTransaction&) = delete;
  ReadTransaction& operator=(const ReadTransaction&) = delete;

 private:
  sqlite3* connection_;
  bool open_ = false;
};

}  // namespace

// All or nothing: with a limit of 100 and 90 used, a request for 16 is refused and leaves 90 used.
// Once the time is up, even 0 bytes are refused.
bool AnswerBudget::take(std::size_t bytes) {
  if (!time_left() || used_ + bytes > max_bytes_) return false;
  used_ += bytes;
  return true;
}

// One opened dictionary file: its state and what the server reads of it once.
struct Dictionary::Generation {
  explicit Generation(DatabasePathProvider path) : state(std::move(path)) {}

  // The headword and the sources of every lexeme, read on first use: the
  // file has no index from a lexeme to its headword.
  struct Lexeme {
    std::string headword;
    std::vector<int32_t> sources;
  };
  // The first caller fills both lexeme tables, and callers arriving meanwhile wait for it. The
  // callers open the state first, since the reading needs its connection.
  const std::unordered_map<int64_t, Lexeme>& lexemes() {
    std::call_once(lexemes_read, [&] {
      const RequestConnection connection = state.connection_for_request();
      StatementHandle forms = prepare_statement(connection.get(), "select id, lexem from lexem");
      while (forms.step_row()) {
        // If an id came twice, its first headword would stay. The source list starts empty and is
        // filled by the next statement.
        lexeme_table.try_emplace(forms.column_int64(0), Lexeme{forms.column_text(1), {}});
      }
      // The word distinct folds several definitions from one source into one row, so a source
      // stands once per lexeme, in order of id.
      StatementHandle sources = prepare_statement(
          connection.get(),
          "select distinct ld.lexem_id, d.source_id from lexem_definition ld "
          "join definition d on d.id = ld.definition_id order by ld.lexem_id, d.source_id");
      while (sources.step_row()) {
        const auto found = lexeme_table.find(sources.column_int64(0));
        // A link to a lexeme without a row of its own is left out here.
        if (found != lexeme_table.end()) found->second.sources.push_back(sources.column_int(1));
      }
      StatementHandle links = prepare_statement(
          connection.get(), "select definition_id, lexem_id from lexem_definition");
      while (links.step_row()) {
        // Links are kept here even if their lexeme has no headword; match() drops such ids when it
        // looks them up.
        lexemes_of_definition[links.column_int64(0)].push_back(links.column_int64(1));
      }
    });
    return lexeme_table;
  }

  DatabaseState state;
  // The databases the server shows (only the --source one when it names
  // one), read on first use. REQUIRES: the state is open.
  const std::vector<DatabaseInfo>& databases(const SearchOptions& defaults);

  // Each flag guards the field after it, and lexemes_read guards both tables below it. Readers
  // take no lock once past the flag, so these fields must not be written outside its call_once.
  std::once_flag databases_read;
  std::vector<DatabaseInfo> database_list;
  std::once_flag counts_read;
  Counts counts;
  std::once_flag lexemes_read;
  std::unordered_map<int64_t, Lexeme> lexeme_table;
  std::unordered_map<int64_t, std::vector<int64_t>> lexemes_of_definition;
};

Dictionary::Dictionary(DatabasePathProvider path, SearchOptions defaults)
    : path_(std::move(path)), defaults_(std::move(defaults)) {
  // Done before any request can read defaults_, which the methods below then use as it stands.
  normalize_options(defaults_);
  generation_ = make_generation();
}

Dictionary::Dictionary(const std::string& path, SearchOptions defaults)
    : Dictionary([path = utf8_to_utf16(path)] { return path; }, std::move(defaults)) {}

std::shared_ptr<Dictionary::Generation> Dictionary::make_generation() const {
  return std::make_shared<Generation>(path_);
}

// The lock covers only the copy of the pointer. The caller's copy then keeps the generation alive,
// however long the request runs.
std::shared_ptr<Dictionary::Generation> Dictionary::current() {
  const std::lock_guard lock(mutex_);
  return generation_;
}

std::string Dictionary::path() const { return utf16_to_utf8(path_()); }

bool Dictionary::available() { return current()->state.open_database(); }

std::string Dictionary::open_error() {
  const std::shared_ptr<Generation> generation = current();
  // Opened first, so that the error told comes from an actual try.
  generation->state.open_database();
  return utf16_to_utf8(generation->state.open_error());
}

bool Dictionary::prepare() {
  const std::shared_ptr<Generation> generation = current();
  if (!generation->state.open_database()) return false;
  // Reads the tables now, so that the first lookup does not have to wait for them.
  generation->lexemes();
  return true;
}

bool Dictionary::reopen() {
  // Opened and read before the lock is taken, so requests go on with the old generation during the
  // slow part.
  std::shared_ptr<Generation> fresh = make_generation();
  const bool opened = fresh->state.open_database();
  if (opened) fresh->lexemes();
  {
    const std::lock_guard lock(mutex_);
    // The swap happens whether or not the file opened. It leaves the old generation in fresh,
    // which is released only after the lock, so that closing a file never holds up current().
    generation_.swap(fresh);
  }
  return opened;  // the old generation closes with its last request
}

Dictionary::Counts Dictionary::counts() {
  const std::shared_ptr<Generation> generation = current();
  // Checked before the flag is used: otherwise a file that is not open would use up the one count,
  // and zeros would stay for good.
  if (!generation->state.open_database()) return {};
  // Counted once per file: the distinct headwords are a scan of every form.
  std::call_once(generation->counts_read, [&] {
    const RequestConnection connection = generation->state.connection_for_request();
    StatementHandle headwords =
        prepare_statement(connection.get(), "select count(distinct id) from lexem");
    if (headwords.step_row()) generation->counts.headwords = headwords.column_int64(0);
    StatementHandle definitions =
        prepare_statement(connection.get(), "select count(*) from definition");
    if (definitions.step_row()) generation->counts.definitions = definitions.column_int64(0);
  });
  return generation->counts;
}

orzu::Answer Dictionary::search(std::string_view text) {
  // The request takes its arguments by position: the text in its own place, and each option of
  // defaults_ in the place its field description names.
  std::vector<Argument> arguments(kSearchPositions);
  arguments[kSearchTextPosition] = Argument::text(std::string(text));
  for (const SearchOptionField& field : kSearchOptionFields) {
    Argument& argument = arguments[search_position(field)];
    // Each field holds a pointer to a member of SearchOptions; the member's type decides whether
    // the argument is an integer, a boolean or a text.
    std::visit(
        [&](auto member) {
          using Value = std::remove_cvref_t<decltype(defaults_.*member)>;
          if constexpr (std::is_same_v<Value, int32_t>) {
            argument = Argument::integer(defaults_.*member);
          } else if constexpr (std::is_same_v<Value, bool>) {
            argument = Argument::boolean(defaults_.*member);
          } else {
            argument = Argument::text(defaults_.*member);
          }
        },
        field.member);
  }
  const std::shared_ptr<Generation> generation = current();
  return search_request(generation->state, arguments);
}

orzu::Answer Dictionary::call(orzu::Answer (*request)(DatabaseState&, Arguments),
                              Arguments arguments) {
  // Held until the request returns, so a reopen meanwhile does not take the state away from under
  // it.
  const std::shared_ptr<Generation> generation = current();
  return request(generation->state, arguments);
}

const std::vector<DatabaseInfo>& Dictionary::Generation::databases(const SearchOptions& defaults) {
  // Only the first call's defaults count. Dictionary passes the same defaults_ each time, so the
  // stored list fits later calls too.
  std::call_once(databases_read, [&] {
    const RequestConnection connection = state.connection_for_request();
    SearchOptions ascii_form = defaults;
    // The sources are listed twice: in this alphabet for names that fit a DICT atom, and with the
    // configured options for the descriptions.
    ascii_form.alphabet = "en";
    const std::vector<SourceInfo> ascii = SearchEngine(connection.get(), ascii_form).list_sources();
    const std::vector<SourceInfo> described =
        SearchEngine(connection.get(), defaults).list_sources();
    for (DatabaseInfo& database : databases_of(ascii, described)) {
      // Filtered after the naming, so a database keeps the same name, with any id added to it,
      // whether or not the server is limited to one source.
      if (defaults.source_id == 0 || database.source_id == defaults.source_id) {
        database_list.push_back(std::move(database));
      }
    }
  });
  return database_list;
}

Dictionary::DatabaseList Dictionary::database_list() {
  std::shared_ptr<Generation> generation = current();
  // A list of its own, empty, so callers may read the result without testing for null.
  if (!generation->state.open_database()) return std::make_shared<std::vector<DatabaseInfo>>();
  const std::vector<DatabaseInfo>& listed = generation->databases(defaults_);
  // The pointer leads to the list but owns the generation, so the list can be read after a reopen
  // without being copied.
  return DatabaseList(std::move(generation), &listed);  // shares the generation's life
}

// Copies the list before the temporary pointer lets go of its generation.
std::vector<DatabaseInfo> Dictionary::databases() { return *database_list(); }

namespace {

// For "*" and "!" a source counts only if it is listed, which keeps out the sources hidden by a
// configured source. For one database the id alone decides, as the caller took it from the list.
bool selected(const DatabaseSelection& selection, const std::vector<DatabaseInfo>& databases,
              int32_t source_id) {
  if (selection.kind == DatabaseSelection::Kind::one) return source_id == selection.source_id;
  return std::any_of(databases.begin(), databases.end(),
                     [&](const DatabaseInfo& database) { return database.source_id == source_id; });
}

// The position in the list; a source not in the list ranks after all the others.
std::size_t database_rank(const std::vector<DatabaseInfo>& databases, int32_t source_id) {
  for (std::size_t i = 0; i < databases.size(); ++i) {
    if (databases[i].source_id == source_id) return i;
  }
  return databases.size();
}

// Items in database order (stable: each database's items as found); for
// "!" only those of the first database that has any.
template <typename Item>
void order_by_database(std::vector<Item>& items, const DatabaseSelection& selection,
                       const std::vector<DatabaseInfo>& databases) {
  // With databases listed as 5, 2 and items from 2, 5, 2, the order becomes 5, 2, 2; for "!" only
  // the item from 5 then stays.
  std::stable_sort(items.begin(), items.end(), [&](const Item& a, const Item& b) {
    return database_rank(databases, a.source_id) < database_rank(databases, b.source_id);
  });
  if (selection.kind == DatabaseSelection::Kind::first_match && !items.empty()) {
    const int32_t first = items.front().source_id;
    std::erase_if(items, [&](const Item& item) { return item.source_id != first; });
  }
}

// The lexemes whose definitions hold every word of text (as the exact
// search finds each word), most matching definitions first.
using LexemesOfDefinition = std::unordered_map<int64_t, std::vector<int64_t>>;

LexemeMatches lexemes_of_definitions_with(SearchEngine& engine, sqlite3* connection,
                                          const LexemesOfDefinition& lexemes_of_definition,
                                          std::string_view text, AnswerBudget& budget) {
  const std::string filtered = filter_query_text(text, true);
  std::vector<std::string> words;
  for (std::size_t start = 0; start < filtered.size();) {
    std::size_t end = filtered.find_first_of(" \t\r\n", start);
    if (end == std::string::npos) end = filtered.size();
    // Reached only for a piece with bytes in it, so several blanks in a row give no empty word.
    if (end > start) words.push_back(normalize_query(filtered.substr(start, end - start)));
    start = end + 1;
  }
  // No value means that no word has been looked at yet, which differs from an empty set, where no
  // definition is left.
  std::optional<std::set<int64_t>> definitions;
  for (const std::string& word : words) {
    if (!budget.time_left()) return {};
    std::set<int64_t> holding;
    for (const LexemeMatch& match : engine.find_headwords(word, HeadwordKind::simple)) {
      StatementHandle rows = prepare_statement(
          connection, "select distinct definition_id from defindex where lexem_id = ?");
      rows.bind_int64(1, match.lexeme_id);
      // The limit is for the ids kept for this word over all its lexemes together, not for each
      // lexeme.
      while (rows.step_row() && holding.size() < kMaxWordDefinitions) {
        const int64_t id = rows.column_int64(0);
        // Narrows word by word: if the first word left 1, 2, 3 and the second occurs in 2, 3, 9,
        // then 2 and 3 stay.
        if (!definitions.has_value() || definitions->contains(id)) holding.insert(id);
      }
    }
    definitions = std::move(holding);
    // No later word can add a definition, so the search ends here.
    if (definitions->empty()) return {};
  }
  if (!definitions.has_value()) return {};
  std::unordered_map<int64_t, std::size_t> count_of;
  std::vector<int64_t> order;
  for (const int64_t definition : *definitions) {
    const auto found = lexemes_of_definition.find(definition);
    if (found == lexemes_of_definition.end()) continue;
    for (const int64_t lexeme : found->second) {
      // Listed when first met, counted each time. If definition 2 belongs to lexemes 7 and 8 and
      // definition 3 to 8, the order is 7, 8 with counts 1 and 2.
      if (count_of[lexeme]++ == 0) order.push_back(lexeme);
    }
  }
  // In that example 8 now comes before 7. Lexemes with equal counts stay in the order met, which
  // follows the definition ids, since the set is sorted.
  std::stable_sort(order.begin(), order.end(),
                   [&](int64_t a, int64_t b) { return count_of[a] > count_of[b]; });
  LexemeMatches matches;
  for (const int64_t id : order) matches.push_back(LexemeMatch{id, std::string(text)});
  return matches;
}

LexemeMatches lexemes_by_strategy(SearchEngine& engine, sqlite3* connection,
                                  const LexemesOfDefinition& lexemes_of_definition,
                                  std::string_view strategy, std::string_view word,
                                  AnswerBudget& budget) {
  if (strategy == "word") {
    return lexemes_of_definitions_with(engine, connection, lexemes_of_definition, word, budget);
  }
  // The pattern is normalized but does not pass through filter_query_text, unlike the words of the
  // strategies below.
  if (strategy == "re") return engine.find_headwords(normalize_query(word), HeadwordKind::regex);
  const std::string query = normalize_query(filter_query_text(word, false));
  // Without this, a word that the filter empties would make the prefix strategy search for a bare
  // "*".
  if (query.empty()) return {};
  if (strategy == "exact") return engine.find_headwords(query, HeadwordKind::simple);
  if (strategy == "prefix") return engine.find_headwords(query + "*", HeadwordKind::wildcards);
  if (strategy == "lev") return engine.find_headwords(query, HeadwordKind::similar);
  // Any other name finds nothing, "." included: the session puts the default strategy in its place
  // before calling.
  return {};
}

}  // namespace

LookupResult<DefinitionItem> Dictionary::define(DatabaseSelection selection, std::string_view word,
                                                AnswerBudget& budget) {
  LookupResult<DefinitionItem> result;
  const std::shared_ptr<Generation> generation = current();
  if (!generation->state.open_database()) return result;
  const std::vector<DatabaseInfo>& listed = generation->databases(defaults_);
  const std::string query = normalize_query(filter_query_text(word, false));
  // Returns before the lexeme tables are asked for, so an empty query never sets off their
  // reading.
  if (query.empty()) return result;
  const auto& lexemes = generation->lexemes();

  // A copy, narrowed to the chosen source for this request only; defaults_ is shared by all
  // requests and stays as it is.
  SearchOptions options = defaults_;
  if (selection.kind == DatabaseSelection::Kind::one) options.source_id = selection.source_id;
  const RegexRequestLimit regex_limit;
  const RequestConnection connection = generation->state.connection_for_request();
  // Declared after the connection and before the engine, so it ends after the engine is gone and
  // while the connection is still held.
  const ReadTransaction transaction(connection.get());
  SearchEngine engine(connection.get(), options);
  std::set<std::pair<int32_t, std::string>> seen;
  std::set<int64_t> lexemes_seen;
  for (const LexemeMatch& match : engine.find_headwords(query, HeadwordKind::simple)) {
    // Several matches may lead to one lexeme; its definitions are read only for the first.
    if (!lexemes_seen.insert(match.lexeme_id).second) continue;
    const auto lexeme = lexemes.find(match.lexeme_id);
    // A lexeme missing from the table is shown under the word that was asked for.
    const std::string headword =
        engine.apply_output_diacritics(lexeme != lexemes.end() ? lexeme->second.headword : query);
    // Asked for one lexeme at a time, so that each definition can be given the headword it was
    // found by.
    for (DefinitionResult& definition : engine.definitions_for_lexemes({match})) {
      if (!selected(selection, listed, definition.source_id)) continue;
      // The same text from the same source is given once, under the first headword that led to it.
      // The set keeps its own copy, so the text can still be moved into the result below.
      if (!seen.emplace(definition.source_id, definition.text).second) continue;
      // The first item that does not fit ends the search; the items gathered before it are kept
      // and the answer is marked as cut.
      if (!budget.take(definition.text.size() + headword.size())) {
        result.cut = true;
        break;
      }
      result.items.push_back({headword, definition.source_id, std::move(definition.text)});
    }
    // The break above leaves only the inner loop; this one ends the search.
    if (result.cut) break;
  }
  order_by_database(result.items, selection, listed);
  return result;
}

LookupResult<MatchItem> Dictionary::match(DatabaseSelection selection, std::string_view strategy,
                                          std::string_view word, AnswerBudget& budget) {
  LookupResult<MatchItem> result;
  const std::shared_ptr<Generation> generation = current();
  if (!generation->state.open_database()) return result;
  const std::vector<DatabaseInfo>& listed = generation->databases(defaults_);
  // Must come before lexemes_of_definition is used below: this call fills that table too.
  const auto& lexemes = generation->lexemes();

  const RegexRequestLimit regex_limit;
  const RequestConnection connection = generation->state.connection_for_request();
  const ReadTransaction transaction(connection.get());
  SearchEngine engine(connection.get(), defaults_);
  std::set<std::pair<int32_t, std::string>> seen;
  for (const LexemeMatch& match :
       lexemes_by_strategy(engine, connection.get(), generation->lexemes_of_definition, strategy,
                           word, budget)) {
    const auto lexeme = lexemes.find(match.lexeme_id);
    // Unlike define(), which can show the query, a match has only its headword to give, so a
    // lexeme without one is left out.
    if (lexeme == lexemes.end()) continue;
    const std::string headword = engine.apply_output_diacritics(lexeme->second.headword);
    for (const int32_t source : lexeme->second.sources) {
      // The selection is tested first, so only pairs from selected databases are remembered. Two
      // lexemes with the same headword give one item per database.
      if (!selected(selection, listed, source) || !seen.emplace(source, headword).second) continue;
      // Each item is charged 16 bytes beyond its headword: "pisica", with 6 bytes, costs 22.
      if (!budget.take(headword.size() + 16)) {
        result.cut = true;
        break;
      }
      result.items.push_back({source, headword});
    }
    if (result.cut) break;
  }
  // Done last because the items come lexeme by lexeme, with their databases mixed.
  order_by_database(result.items, selection, listed);
  return result;
}

}  // namespace orzu::serve
