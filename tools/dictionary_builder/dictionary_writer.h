// DictionaryWriter: writes a new dictionary database from a stream of records.
//
// The writer creates the file with the product schema (data/schema.sql), takes
// sources, users, abbreviations, lexemes and definitions in any order and any
// number, and in finish() computes the derived tables, creates the indexes and
// commits:
//   - `defindex`: for every definition, the position of each of its words
//     (definition_words.h) whose canonical form equals the `inflection_dia`
//     of a lexeme's form, one row per (definition, lexeme, position);
//   - `lexem_trigram`: one row per distinct (id, lexem, inflection) of
//     `lexem`, then merged into one segment ("optimize");
//   - `lexem_neighbour`: the keys of the short forms, for the approximate
//     look-up of short words (neighbour_table.h);
//   - `lexem_trigram_posting`: the posting lists of the trigram index, for
//     the approximate look-up of longer words (trigram_postings.h).
// Everything is written in one transaction through prepared inserts; the
// indexes of the schema are created after the bulk insert, then ANALYZE runs.
// The writer keeps one small hash map from each distinct form to its lexemes
// (for `defindex`), so its memory grows with the number of distinct forms, not
// with the definitions: bodies are read back from the file in finish().
//
// Errors: every add_* call and finish() throw BuildError (a
// std::runtime_error) with a readable message on bad input (an identifier
// used twice, a lexeme without forms, a reference to a missing source, user
// or lexeme: the references are checked in finish(), so the order of the
// records does not matter) or when SQLite fails. After an error the writer
// is unusable.
//
// Ownership: the writer owns the connection and the file until finish()
// succeeds. Destroyed before that (an error or an early return), it rolls
// back, closes and deletes the file, so a half-written database is never left
// behind. The path must not name an existing file (the constructor refuses
// to overwrite one); write_dictionary_file (dictionary_file.h) adds the
// temporary name and the rename. Not thread-safe: one thread feeds one writer.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "tools/dictionary_builder/dictionary_records.h"

namespace orzu::builder {

class BuildError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// What the writer is doing in finish(), for a progress line. `done` counts up
// to `total` within one phase; `total` is 0 when the phase has no count.
struct BuildProgress {
  std::string_view phase;
  uint64_t done = 0;
  uint64_t total = 0;
};

using ProgressCallback = std::function<void(const BuildProgress&)>;

struct BuildOptions {
  // false leaves `lexem_trigram` out, as in a database that has no trigram
  // index (the approximate look-up then scans).
  bool trigram_index = true;
  // false leaves `lexem_neighbour` out (the approximate look-up of a short
  // word then scans).
  bool neighbour_table = true;
  // false leaves `lexem_trigram_posting` out (the approximate look-up of a
  // longer word then asks FTS5 to rank the rows).
  bool trigram_postings = true;
  // Rewrites the finished file compactly; slower, smaller.
  bool vacuum = false;
  // Called now and then during finish(); may be empty.
  ProgressCallback progress;
};

// The rows written, as finish() reports them.
struct BuildCounts {
  uint64_t sources = 0;
  uint64_t users = 0;
  uint64_t abbreviations = 0;
  uint64_t lexemes = 0;
  uint64_t forms = 0;  // rows of `lexem`
  uint64_t definitions = 0;
  uint64_t lexeme_definitions = 0;
  uint64_t word_positions = 0;  // rows of `defindex`
  uint64_t trigram_rows = 0;    // rows of `lexem_trigram`
  uint64_t neighbour_keys = 0;  // rows of `lexem_neighbour`
  // entries of `lexem_trigram_posting`
  uint64_t trigram_postings = 0;
};

// "N sources, N users, ..., N neighbour keys, N trigram postings": the counts for
// a person to read.
std::string describe(const BuildCounts& counts);

class DictionaryWriter {
 public:
  // Creates the file and its tables and opens the transaction. Throws
  // BuildError when a file already exists at `path`.
  DictionaryWriter(const std::filesystem::path& path, BuildOptions options = {});
  ~DictionaryWriter();

  DictionaryWriter(const DictionaryWriter&) = delete;
  DictionaryWriter& operator=(const DictionaryWriter&) = delete;

  void add_source(const SourceRecord& source);
  void add_user(const UserRecord& user);
  void add_abbreviation(const AbbreviationRecord& abbreviation);
  // One `lexem` row per form, in order. Throws BuildError for a lexeme
  // without forms, with an empty headword or form, or added twice.
  void add_lexeme(const LexemeRecord& lexeme);
  void add_definition(const DefinitionRecord& definition);

  // Checks the references, computes the derived tables, creates the
  // indexes, commits and closes the file. Call once; no add_* afterwards.
  BuildCounts finish();

  const BuildCounts& counts() const;

 private:
  class Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace orzu::builder
