#include "tools/dictionary_builder/dictionary_writer.h"

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <system_error>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "data/schema_sql.h"
#include "database/statement.h"
#include "tools/dictionary_builder/definition_words.h"
#include "tools/dictionary_builder/neighbour_table.h"
#include "tools/dictionary_builder/sql_script.h"
#include "tools/dictionary_builder/trigram_postings.h"

namespace orzu::builder {
namespace {

std::string utf8_path(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

// The schema script cut into its statements: the tables are created before
// the rows go in, the indexes after, which is much faster than keeping
// them up to date row by row.
struct SchemaScript {
  std::vector<std::string> tables;
  std::vector<std::string> indexes;
};

// Skips blanks and SQL comments at `position`.
std::size_t skip_blanks_and_comments(std::string_view sql, std::size_t position) {
  while (position < sql.size()) {
    if (std::isspace(static_cast<unsigned char>(sql[position]))) {
      ++position;
    } else if (sql.substr(position, 2) == "--") {
      const std::size_t end = sql.find('\n', position);
      position = end == std::string_view::npos ? sql.size() : end + 1;
    } else if (sql.substr(position, 2) == "/*") {
      const std::size_t end = sql.find("*/", position + 2);
      position = end == std::string_view::npos ? sql.size() : end + 2;
    } else {
      break;
    }
  }
  return position;
}

bool starts_with_words(std::string_view sql, std::initializer_list<std::string_view> words) {
  std::size_t position = 0;
  for (std::string_view word : words) {
    position = skip_blanks_and_comments(sql, position);
    if (sql.size() - position < word.size()) return false;
    for (std::size_t k = 0; k < word.size(); ++k) {
      if (std::toupper(static_cast<unsigned char>(sql[position + k])) != word[k]) return false;
    }
    position += word.size();
  }
  return true;
}

bool is_index_statement(std::string_view sql) {
  return starts_with_words(sql, {"CREATE", "INDEX"}) ||
         starts_with_words(sql, {"CREATE", "UNIQUE", "INDEX"});
}

// Cuts the script at statement ends with SQLite's own tokenizer rule
// (sqlite3_complete), so that semicolons in comments or strings do not cut.
SchemaScript split_schema(std::string_view script) {
  SchemaScript result;
  std::string pending;
  for (char byte : script) {
    pending += byte;
    if (byte != ';' || !sqlite3_complete(pending.c_str())) continue;
    if (skip_blanks_and_comments(pending, 0) < pending.size() - 1) {
      (is_index_statement(pending) ? result.indexes : result.tables).push_back(pending);
    }
    pending.clear();
  }
  return result;
}

// Deletes the file it names when it goes out of scope, unless kept: so that
// a failed or abandoned build leaves nothing behind.
class FileRemover {
 public:
  explicit FileRemover(std::filesystem::path path) : path_(std::move(path)) {}
  ~FileRemover() {
    std::error_code ignored;
    if (armed_) std::filesystem::remove(path_, ignored);
  }
  FileRemover(const FileRemover&) = delete;
  FileRemover& operator=(const FileRemover&) = delete;

  void arm() { armed_ = true; }
  void keep() { armed_ = false; }

 private:
  std::filesystem::path path_;
  bool armed_ = false;
};

struct ConnectionCloser {
  void operator()(sqlite3* connection) const { sqlite3_close(connection); }
};

}  // namespace

class DictionaryWriter::Impl {
 public:
  Impl(const std::filesystem::path& path, BuildOptions options)
      : path_(path), options_(std::move(options)), remover_(path) {
    std::error_code error;
    const bool exists = std::filesystem::exists(path_, error);
    if (error) throw BuildError("cannot look at " + utf8_path(path_) + ": " + error.message());
    if (exists) throw BuildError("refusing to overwrite the existing file " + utf8_path(path_));
    const std::string name = utf8_path(path_);
    sqlite3* connection = nullptr;
    const int opened = sqlite3_open_v2(name.c_str(), &connection,
                                       SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    connection_.reset(connection);
    remover_.arm();
    if (opened != SQLITE_OK) fail("cannot create " + name);
    // The file is new and private to this writer until finish() returns: a
    // crash leaves a file that the caller discards, so no journal is kept.
    execute("PRAGMA journal_mode = OFF");
    execute("PRAGMA synchronous = OFF");
    execute("PRAGMA locking_mode = EXCLUSIVE");
    execute("PRAGMA cache_size = -262144");
    execute("PRAGMA temp_store = MEMORY");
    const SchemaScript schema = split_schema(kDictionarySchemaSql);
    for (const std::string& statement : schema.tables) execute(statement);
    index_statements_ = schema.indexes;
    execute("BEGIN");
    insert_source_ = prepare("INSERT INTO source(id, shortname, name) VALUES(?, ?, ?)");
    insert_user_ = prepare("INSERT INTO user(id, user) VALUES(?, ?)");
    insert_abbreviation_ =
        prepare("INSERT INTO abbreviation(source_id, abbrev, description) VALUES(?, ?, ?)");
    insert_form_ =
        prepare("INSERT INTO lexem(id, lexem, inflection, inflection_dia) VALUES(?, ?, ?, ?)");
    insert_definition_ =
        prepare("INSERT INTO definition(id, definition, source_id, user_id) VALUES(?, ?, ?, ?)");
    insert_lexeme_definition_ =
        prepare("INSERT INTO lexem_definition(lexem_id, definition_id) VALUES(?, ?)");
  }

  void add_source(const SourceRecord& source) {
    insert_source_.bind_int(1, source.id);
    insert_source_.bind_text(2, source.shortname);
    insert_source_.bind_text(3, source.name);
    insert(insert_source_, [&] { return "source " + std::to_string(source.id); });
    ++counts_.sources;
  }

  void add_user(const UserRecord& user) {
    insert_user_.bind_int64(1, user.id);
    insert_user_.bind_text(2, user.name);
    insert(insert_user_, [&] { return "user " + std::to_string(user.id); });
    ++counts_.users;
  }

  void add_abbreviation(const AbbreviationRecord& abbreviation) {
    insert_abbreviation_.bind_int(1, abbreviation.source_id);
    insert_abbreviation_.bind_text(2, abbreviation.abbrev);
    if (abbreviation.description.empty()) {
      sqlite3_bind_null(insert_abbreviation_.get(), 3);
    } else {
      insert_abbreviation_.bind_text(3, abbreviation.description);
    }
    insert(insert_abbreviation_, [&] { return "abbreviation '" + abbreviation.abbrev + "'"; });
    ++counts_.abbreviations;
  }

  void add_lexeme(const LexemeRecord& lexeme) {
    const auto what = [&] { return "lexeme " + std::to_string(lexeme.id); };
    if (lexeme.forms.empty()) throw BuildError(what() + " has no forms");
    if (lexeme.headword.empty()) throw BuildError(what() + " has an empty headword");
    if (!lexeme_ids_.insert(lexeme.id).second) throw BuildError(what() + " is added twice");
    for (const FormRecord& form : lexeme.forms) {
      if (form.inflection_dia.empty() || form.inflection.empty()) {
        throw BuildError(what() + " has an empty form");
      }
      insert_form_.bind_int64(1, lexeme.id);
      insert_form_.bind_text(2, lexeme.headword);
      insert_form_.bind_text(3, form.inflection);
      insert_form_.bind_text(4, form.inflection_dia);
      insert(insert_form_, what);
      std::vector<int64_t>& lexemes = lexemes_by_form_[form.inflection_dia];
      if (lexemes.empty() || lexemes.back() != lexeme.id) lexemes.push_back(lexeme.id);
    }
    ++counts_.lexemes;
    counts_.forms += lexeme.forms.size();
  }

  void add_definition(const DefinitionRecord& definition) {
    const auto what = [&] { return "definition " + std::to_string(definition.id); };
    std::vector<int64_t> lexemes = definition.lexeme_ids;
    std::sort(lexemes.begin(), lexemes.end());
    const auto repeated = std::adjacent_find(lexemes.begin(), lexemes.end());
    if (repeated != lexemes.end()) {
      throw BuildError(what() + " lists lexeme " + std::to_string(*repeated) + " twice");
    }
    insert_definition_.bind_int64(1, definition.id);
    insert_definition_.bind_text(2, definition.body);
    insert_definition_.bind_int(3, definition.source_id);
    insert_definition_.bind_int64(4, definition.user_id);
    insert(insert_definition_, what);
    for (int64_t lexeme : definition.lexeme_ids) {
      insert_lexeme_definition_.bind_int64(1, lexeme);
      insert_lexeme_definition_.bind_int64(2, definition.id);
      insert(insert_lexeme_definition_, what);
    }
    ++counts_.definitions;
    counts_.lexeme_definitions += definition.lexeme_ids.size();
  }

  BuildCounts finish() {
    if (finished_) throw BuildError("the dictionary is already finished");
    check_references();
    write_word_positions();
    write_trigram_index();
    write_trigram_posting_lists();
    for (std::size_t k = 0; k < index_statements_.size(); ++k) {
      report("creating indexes", k, index_statements_.size());
      execute(index_statements_[k]);
    }
    // After the indexes: the distinct forms are read from lexem_by_inflection.
    write_neighbour_keys();
    report("analysing", 0, 0);
    execute("ANALYZE");
    close_statements();
    execute("COMMIT");
    if (options_.vacuum) {
      report("compacting", 0, 0);
      execute("VACUUM");
    }
    // ANALYZE and VACUUM changed the schema version the table was stamped with.
    if (options_.neighbour_table) stamp_neighbour_table(connection_.get());
    if (sqlite3_close(connection_.get()) != SQLITE_OK) fail("closing the file");
    connection_.release();
    remover_.keep();
    finished_ = true;
    return counts_;
  }

  const BuildCounts& counts() const { return counts_; }

 private:
  [[noreturn]] void fail(const std::string& what) const {
    throw BuildError(what + ": " +
                     (connection_ ? sqlite3_errmsg(connection_.get()) : "out of memory"));
  }

  void execute(const std::string& sql) {
    try {
      run_sql_script(connection_.get(), sql);
    } catch (const std::runtime_error& error) {
      throw BuildError(error.what());
    }
  }

  StatementHandle prepare(std::string_view sql) {
    try {
      return prepare_statement(connection_.get(), sql);
    } catch (const std::runtime_error& error) {
      throw BuildError(error.what());
    }
  }

  // Runs one bound insert and makes it ready for the next row. `describe`
  // names the record for a message, only when one is needed.
  template <typename Describe>
  void insert(StatementHandle& statement, const Describe& describe) {
    const int result = sqlite3_step(statement.get());
    sqlite3_reset(statement.get());
    if (result == SQLITE_DONE) return;
    if ((result & 0xFF) == SQLITE_CONSTRAINT) throw BuildError(describe() + " is added twice");
    fail("writing " + describe());
  }

  void report(std::string_view phase, uint64_t done, uint64_t total) const {
    if (options_.progress) options_.progress(BuildProgress{phase, done, total});
  }

  // The first row of a query that finds a dangling reference, as two
  // numbers, or nothing.
  bool first_row(const char* sql, int64_t& first, int64_t& second) {
    StatementHandle statement = prepare(sql);
    if (!statement.step_row()) return false;
    first = statement.column_int64(0);
    second = statement.column_int64(1);
    return true;
  }

  void check_references() {
    report("checking references", 0, 0);
    int64_t a = 0;
    int64_t b = 0;
    if (first_row("SELECT id, source_id FROM definition WHERE source_id NOT IN "
                  "(SELECT id FROM source) LIMIT 1",
                  a, b)) {
      throw BuildError("definition " + std::to_string(a) + " names source " + std::to_string(b) +
                       ", which does not exist");
    }
    if (first_row("SELECT id, user_id FROM definition WHERE user_id NOT IN "
                  "(SELECT id FROM user) LIMIT 1",
                  a, b)) {
      throw BuildError("definition " + std::to_string(a) + " names user " + std::to_string(b) +
                       ", which does not exist");
    }
    if (first_row("SELECT source_id, 0 FROM abbreviation WHERE source_id NOT IN "
                  "(SELECT id FROM source) LIMIT 1",
                  a, b)) {
      throw BuildError("an abbreviation names source " + std::to_string(a) +
                       ", which does not exist");
    }
    {
      StatementHandle repeated = prepare(
          "SELECT source_id, abbrev FROM abbreviation GROUP BY source_id, abbrev "
          "HAVING count(*) > 1 LIMIT 1");
      if (repeated.step_row()) {
        throw BuildError("abbreviation '" + repeated.column_text(1) + "' of source " +
                         std::to_string(repeated.column_int(0)) + " is added twice");
      }
    }
    StatementHandle links = prepare("SELECT definition_id, lexem_id FROM lexem_definition");
    while (links.step_row()) {
      const int64_t lexeme = links.column_int64(1);
      if (!lexeme_ids_.contains(lexeme)) {
        throw BuildError("definition " + std::to_string(links.column_int64(0)) + " names lexeme " +
                         std::to_string(lexeme) + ", which has no forms");
      }
    }
  }

  // The rows of `defindex` are gathered in memory and written in the order
  // of its index (lexeme, definition, position): building the index over
  // rows in that order is several times faster than over rows in
  // definition order, and the rows are small.
  void write_word_positions() {
    struct WordPosition {
      int64_t lexeme;
      int64_t definition;
      int32_t position;
      auto operator<=>(const WordPosition&) const = default;
    };
    std::vector<WordPosition> rows;
    {
      StatementHandle bodies = prepare("SELECT id, definition FROM definition");
      uint64_t done = 0;
      while (bodies.step_row()) {
        if (done % 4096 == 0) report("indexing word positions", done, counts_.definitions);
        ++done;
        const int64_t definition = bodies.column_int64(0);
        const std::vector<std::string> words = definition_words(bodies.column_text(1));
        for (std::size_t position = 0; position < words.size(); ++position) {
          const auto found = lexemes_by_form_.find(words[position]);
          if (found == lexemes_by_form_.end()) continue;
          for (int64_t lexeme : found->second) {
            rows.push_back({lexeme, definition, static_cast<int32_t>(position)});
          }
        }
      }
      report("indexing word positions", done, counts_.definitions);
    }
    // Not needed any more, and the largest thing the writer holds.
    std::unordered_map<std::string, std::vector<int64_t>>().swap(lexemes_by_form_);
    std::sort(rows.begin(), rows.end());
    StatementHandle insert_position =
        prepare("INSERT INTO defindex(definition_id, lexem_id, position) VALUES(?, ?, ?)");
    for (const WordPosition& row : rows) {
      insert_position.bind_int64(1, row.definition);
      insert_position.bind_int64(2, row.lexeme);
      insert_position.bind_int(3, row.position);
      insert(insert_position, [] { return std::string("the word positions"); });
    }
    counts_.word_positions = rows.size();
  }

  void write_trigram_index() {
    if (!options_.trigram_index) {
      execute("DROP TABLE lexem_trigram");
      return;
    }
    report("building the trigram index", 0, 0);
    execute(
        "INSERT INTO lexem_trigram(lex_id, lexem, inflection) "
        "SELECT DISTINCT id, lexem, inflection FROM lexem ORDER BY id, inflection");
    counts_.trigram_rows = static_cast<uint64_t>(sqlite3_changes64(connection_.get()));
    execute("INSERT INTO lexem_trigram(lexem_trigram) VALUES('optimize')");
  }

  // After 'optimize', so that the lists copy the index's final structure.
  void write_trigram_posting_lists() {
    if (!options_.trigram_index || !options_.trigram_postings) return;
    report("writing the trigram postings", 0, 0);
    try {
      counts_.trigram_postings = write_trigram_postings(connection_.get());
    } catch (const std::runtime_error& error) {
      throw BuildError(error.what());
    }
  }

  void write_neighbour_keys() {
    if (!options_.neighbour_table) return;
    report("writing the neighbour table", 0, 0);
    try {
      counts_.neighbour_keys = write_neighbour_table(connection_.get());
    } catch (const std::runtime_error& error) {
      throw BuildError(error.what());
    }
  }

  void close_statements() {
    for (StatementHandle* statement :
         {&insert_source_, &insert_user_, &insert_abbreviation_, &insert_form_, &insert_definition_,
          &insert_lexeme_definition_}) {
      statement->finalize();
    }
  }

  // Declared in this order so that the statements are finalized before the
  // connection closes, and the connection closes before the file goes.
  std::filesystem::path path_;
  BuildOptions options_;
  FileRemover remover_;
  std::unique_ptr<sqlite3, ConnectionCloser> connection_;
  bool finished_ = false;
  std::vector<std::string> index_statements_;
  StatementHandle insert_source_;
  StatementHandle insert_user_;
  StatementHandle insert_abbreviation_;
  StatementHandle insert_form_;
  StatementHandle insert_definition_;
  StatementHandle insert_lexeme_definition_;
  std::unordered_set<int64_t> lexeme_ids_;
  // Each distinct inflection_dia with the lexemes that have it, in the order
  // they were added.
  std::unordered_map<std::string, std::vector<int64_t>> lexemes_by_form_;
  BuildCounts counts_;
};

DictionaryWriter::DictionaryWriter(const std::filesystem::path& path, BuildOptions options)
    : impl_(std::make_unique<Impl>(path, std::move(options))) {}

DictionaryWriter::~DictionaryWriter() = default;

void DictionaryWriter::add_source(const SourceRecord& source) { impl_->add_source(source); }
void DictionaryWriter::add_user(const UserRecord& user) { impl_->add_user(user); }
void DictionaryWriter::add_abbreviation(const AbbreviationRecord& abbreviation) {
  impl_->add_abbreviation(abbreviation);
}
void DictionaryWriter::add_lexeme(const LexemeRecord& lexeme) { impl_->add_lexeme(lexeme); }
void DictionaryWriter::add_definition(const DefinitionRecord& definition) {
  impl_->add_definition(definition);
}
BuildCounts DictionaryWriter::finish() { return impl_->finish(); }
const BuildCounts& DictionaryWriter::counts() const { return impl_->counts(); }

std::string describe(const BuildCounts& counts) {
  const auto count = [](uint64_t value, const char* what) {
    return std::to_string(value) + " " + what;
  };
  return count(counts.sources, "sources") + ", " + count(counts.users, "users") + ", " +
         count(counts.abbreviations, "abbreviations") + ", " + count(counts.lexemes, "lexemes") +
         " (" + count(counts.forms, "forms") + "), " + count(counts.definitions, "definitions") +
         " (" + count(counts.lexeme_definitions, "links") + "), " +
         count(counts.word_positions, "word positions") + ", " +
         count(counts.trigram_rows, "trigram rows") + ", " +
         count(counts.neighbour_keys, "neighbour keys") + ", " +
         count(counts.trigram_postings, "trigram postings");
}

}  // namespace orzu::builder
