#include "tools/dictionary_builder/dictionary_writer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "tools/dictionary_builder/dictionary_file.h"
#include "tools/tests/database_reader.h"

namespace orzu::builder {
namespace {

using test::DatabaseReader;
using test::Rows;
using test::ScratchPath;
using ::testing::HasSubstr;

LexemeRecord lexeme(int64_t id, const char* headword, std::vector<const char*> forms) {
  LexemeRecord record{id, headword, {}};
  for (const char* form : forms) record.forms.push_back(make_form(form));
  return record;
}

// Two lexemes that share all their forms ('lupta' the verb, 'luptă' the
// noun) and one that shares none, with one definition that uses them all.
void add_small_dictionary(DictionaryWriter& writer) {
  writer.add_source({1, "DVR", "Dicționarul Velmora"});
  writer.add_user({7, "ana"});
  writer.add_abbreviation({1, "s. f.", "substantiv feminin"});
  writer.add_abbreviation({1, "arh.", ""});
  writer.add_lexeme(lexeme(1, "casă", {"casă", "casa", "case"}));
  writer.add_lexeme(lexeme(2, "lupta", {"lupta", "luptă", "lupte"}));
  writer.add_lexeme(lexeme(3, "luptă", {"luptă", "lupta", "lupte"}));
  writer.add_definition({10, "@LUPTĂ@ #s. f.# Luptă grea; casa de lângă case.", 1, 7, {3, 2}});
  writer.add_definition({11, "Fără cuvinte cunoscute.", 1, 7, {1}});
}

TEST(DictionaryWriter, ComputesWordPositionsForEveryLexemeOfAWord) {
  ScratchPath file;
  {
    DictionaryWriter writer(file.path());
    add_small_dictionary(writer);
    const BuildCounts counts = writer.finish();
    EXPECT_EQ(counts.lexemes, 3u);
    EXPECT_EQ(counts.forms, 9u);
    EXPECT_EQ(counts.word_positions, 6u);
  }
  const DatabaseReader database(file.path());
  // "luptă luptă grea casa de lângă case": the abbreviation takes no position.
  const Rows expected = {{"10", "1", "3"}, {"10", "1", "6"}, {"10", "2", "0"},
                         {"10", "2", "1"}, {"10", "3", "0"}, {"10", "3", "1"}};
  EXPECT_EQ(database.rows("SELECT definition_id, lexem_id, position FROM defindex "
                          "ORDER BY lexem_id, position"),
            expected);
}

TEST(DictionaryWriter, WritesTheRecordsAndOneTrigramRowPerDistinctPlainForm) {
  ScratchPath file;
  {
    DictionaryWriter writer(file.path());
    add_small_dictionary(writer);
    EXPECT_EQ(writer.finish().trigram_rows, 6u);
  }
  const DatabaseReader database(file.path());
  const Rows forms = {
      {"1", "casă", "casa", "casă"}, {"1", "casă", "casa", "casa"}, {"1", "casă", "case", "case"}};
  EXPECT_EQ(database.rows("SELECT id, lexem, inflection, inflection_dia FROM lexem WHERE id = 1"),
            forms);
  const Rows trigram = {{"1", "casă", "casa"},   {"1", "casă", "case"},   {"2", "lupta", "lupta"},
                        {"2", "lupta", "lupte"}, {"3", "luptă", "lupta"}, {"3", "luptă", "lupte"}};
  EXPECT_EQ(database.rows("SELECT lex_id, lexem, inflection FROM lexem_trigram ORDER BY rowid"),
            trigram);
  // The statement of the approximate look-up runs against the index.
  EXPECT_EQ(database.rows("SELECT lex_id FROM lexem_trigram WHERE inflection MATCH '\"ase\"' "
                          "ORDER BY bm25(lexem_trigram) LIMIT 1000"),
            (Rows{{"1"}}));
  EXPECT_EQ(database.rows("SELECT lexem_id, definition_id FROM lexem_definition "
                          "ORDER BY definition_id, lexem_id"),
            (Rows{{"2", "10"}, {"3", "10"}, {"1", "11"}}));
  EXPECT_EQ(database.rows("SELECT abbrev, description FROM abbreviation ORDER BY abbrev"),
            (Rows{{"arh.", "NULL"}, {"s. f.", "substantiv feminin"}}));
  // The schema's indexes exist and the planner has statistics.
  EXPECT_EQ(database.value("SELECT count(*) FROM sqlite_master WHERE type = 'index' AND "
                           "name = 'defindex_by_lexem'"),
            "1");
  EXPECT_NE(database.value("SELECT count(*) FROM sqlite_stat1"), "0");
}

// The keys of every distinct plain form of at most five letters, and the
// row that says they match `lexem` until something changes it.
TEST(DictionaryWriter, WritesTheNeighbourKeysOfTheShortForms) {
  ScratchPath file;
  {
    DictionaryWriter writer(file.path());
    add_small_dictionary(writer);
    writer.add_lexeme(lexeme(4, "cărticică", {"cărticică"}));  // too long to be kept
    EXPECT_EQ(writer.finish().neighbour_keys, 22u);
  }
  {
    const DatabaseReader database(file.path());
    EXPECT_EQ(database.value("SELECT count(*) FROM lexem_neighbour"), "22");
    EXPECT_EQ(database.rows("SELECT inflection FROM lexem_neighbour WHERE neighbour_key = 'cas'"),
              (Rows{{"casa"}, {"case"}}));
    EXPECT_EQ(database.rows("SELECT neighbour_key FROM lexem_neighbour WHERE inflection = 'lupte'"),
              (Rows{{"lpte"}, {"lupe"}, {"lupt"}, {"lupte"}, {"lute"}, {"upte"}}));
    EXPECT_EQ(database.value("SELECT count(*) FROM lexem_neighbour WHERE inflection LIKE 'c_rt%'"),
              "0");
    EXPECT_EQ(database.value("SELECT count(*) FROM lexem_neighbour_valid"), "1");
    // Stamped after the builder's last change to the schema.
    EXPECT_EQ(database.value("SELECT schema_version = (SELECT schema_version FROM "
                             "pragma_schema_version) AND lexem_max_rowid = (SELECT max(rowid) "
                             "FROM lexem) FROM lexem_neighbour_valid"),
              "1");
  }
  // Any change to the forms, by any program, marks the keys stale.
  for (const char* change : {"INSERT INTO lexem VALUES (5, 'cas', 'cas', 'cas')",
                             "UPDATE lexem SET inflection = 'casx' WHERE inflection = 'casa'",
                             "DELETE FROM lexem WHERE id = 4"}) {
    SCOPED_TRACE(change);
    ScratchPath copy;
    std::filesystem::copy_file(file.path(), copy.path());
    sqlite3* connection = nullptr;
    ASSERT_EQ(sqlite3_open(copy.path().string().c_str(), &connection), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(connection, change, nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(connection);
    EXPECT_EQ(DatabaseReader(copy.path()).value("SELECT count(*) FROM lexem_neighbour_valid"), "0");
  }
}

TEST(DictionaryWriter, CanLeaveOutTheTrigramIndexAndTheNeighbourTable) {
  for (const bool trigram : {false, true}) {
    for (const bool neighbours : {false, true}) {
      SCOPED_TRACE(::testing::Message() << "trigram " << trigram << ", neighbours " << neighbours);
      ScratchPath file;
      {
        BuildOptions options;
        options.trigram_index = trigram;
        options.neighbour_table = neighbours;
        DictionaryWriter writer(file.path(), options);
        add_small_dictionary(writer);
        const BuildCounts counts = writer.finish();
        EXPECT_EQ(counts.trigram_rows, trigram ? 6u : 0u);
        EXPECT_EQ(counts.neighbour_keys, neighbours ? 22u : 0u);
      }
      const DatabaseReader database(file.path());
      const auto tables = [&](const char* pattern) {
        return database.value(
            std::string("SELECT count(*) FROM sqlite_master WHERE type IN ('table', 'trigger') "
                        "AND name LIKE '") +
            pattern + "'");
      };
      EXPECT_EQ(tables("lexem_trigram"), trigram ? "1" : "0");
      EXPECT_EQ(tables("lexem_neighbour%"), neighbours ? "5" : "0");  // 2 tables, 3 triggers
      // The posting lists go with the trigram index.
      EXPECT_EQ(tables("lexem_trigram_posting%"), trigram ? "2" : "0");
    }
  }
}

TEST(DictionaryWriter, WritesThePostingListsOfTheTrigramIndex) {
  ScratchPath file;
  {
    DictionaryWriter writer(file.path());
    add_small_dictionary(writer);
    writer.add_lexeme(lexeme(4, "ananas", {"ananas"}));  // 'ana' twice
    EXPECT_EQ(writer.finish().trigram_postings, 19u);
  }
  const DatabaseReader database(file.path());
  // Rows 1-7: casa, case, lupta, lupte (lexeme 2), lupta, lupte (3), ananas.
  // Each entry: the rowid (4 bytes), the frequency, the row's length in
  // trigrams (2 bytes each), little-endian.
  EXPECT_EQ(database.rows("SELECT max_frequency, min_length, hex(postings) FROM "
                          "lexem_trigram_posting WHERE trigram IN ('upt', 'ana') ORDER BY trigram"),
            (Rows{{"2", "4", "0700000002000400"},
                  {"1", "3",
                   "03000000010003000400000001000300"
                   "05000000010003000600000001000300"}}));
  EXPECT_EQ(database.value("SELECT count(*) FROM lexem_trigram_posting"), "10");
  EXPECT_EQ(database.rows("SELECT format, row_count, token_count FROM lexem_trigram_posting_valid"),
            (Rows{{"1", "7", "20"}}));
  EXPECT_EQ(database.value("SELECT count(*) FROM lexem_trigram_posting_valid, lexem_trigram_data "
                           "WHERE id = 10 AND structure = block"),
            "1");
}

TEST(DictionaryWriter, CanLeaveOutTheTrigramPostings) {
  ScratchPath file;
  {
    BuildOptions options;
    options.trigram_postings = false;
    DictionaryWriter writer(file.path(), options);
    add_small_dictionary(writer);
    EXPECT_EQ(writer.finish().trigram_postings, 0u);
  }
  EXPECT_EQ(
      DatabaseReader(file.path())
          .value("SELECT count(*) FROM sqlite_master WHERE name LIKE 'lexem_trigram_posting%'"),
      "0");
}

struct RejectedInput {
  const char* name;
  std::function<void(DictionaryWriter&)> feed;
  const char* message;
};

TEST(DictionaryWriter, RejectsBadRecordsAndLeavesNoFile) {
  const RejectedInput cases[] = {
      {"source twice",
       [](DictionaryWriter& w) {
         w.add_source({1, "B", "B"});
       },
       "source 1 is added twice"},
      {"lexeme twice", [](DictionaryWriter& w) { w.add_lexeme(lexeme(1, "casă", {"case"})); },
       "lexeme 1 is added twice"},
      {"no forms",
       [](DictionaryWriter& w) {
         w.add_lexeme({9, "gol", {}});
       },
       "lexeme 9 has no forms"},
      {"empty form",
       [](DictionaryWriter& w) {
         w.add_lexeme({9, "gol", {FormRecord{}}});
       },
       "lexeme 9 has an empty form"},
      {"definition twice",
       [](DictionaryWriter& w) {
         w.add_definition({10, "x", 1, 7, {1}});
       },
       "definition 10 is added twice"},
      {"lexeme listed twice",
       [](DictionaryWriter& w) {
         w.add_definition({12, "x", 1, 7, {1, 2, 1}});
       },
       "definition 12 lists lexeme 1 twice"},
      {"missing source",
       [](DictionaryWriter& w) {
         w.add_definition({12, "x", 5, 7, {1}});
       },
       "definition 12 names source 5, which does not exist"},
      {"missing user",
       [](DictionaryWriter& w) {
         w.add_definition({12, "x", 1, 8, {1}});
       },
       "definition 12 names user 8, which does not exist"},
      {"missing lexeme",
       [](DictionaryWriter& w) {
         w.add_definition({12, "x", 1, 7, {99}});
       },
       "definition 12 names lexeme 99, which has no forms"},
      {"abbreviation of a missing source",
       [](DictionaryWriter& w) {
         w.add_abbreviation({4, "pop.", "popular"});
       },
       "an abbreviation names source 4, which does not exist"},
      {"abbreviation twice",
       [](DictionaryWriter& w) {
         w.add_abbreviation({1, "s. f.", "feminin"});
       },
       "abbreviation 's. f.' of source 1 is added twice"},
  };
  for (const RejectedInput& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchPath file;
    try {
      DictionaryWriter writer(file.path());
      add_small_dictionary(writer);
      c.feed(writer);
      writer.finish();
      ADD_FAILURE() << "no error";
    } catch (const BuildError& error) {
      EXPECT_THAT(error.what(), HasSubstr(c.message));
    }
    EXPECT_FALSE(std::filesystem::exists(file.path()));
  }
}

TEST(DictionaryWriter, RefusesToOverwriteAndRemovesAnAbandonedFile) {
  ScratchPath file;
  std::ofstream(file.path()) << "keep me";
  EXPECT_THROW(DictionaryWriter{file.path()}, BuildError);
  EXPECT_EQ(std::filesystem::file_size(file.path()), 7u);

  ScratchPath abandoned;
  {
    DictionaryWriter writer(abandoned.path());
    add_small_dictionary(writer);
  }
  EXPECT_FALSE(std::filesystem::exists(abandoned.path()));
}

TEST(WriteDictionaryFile, ReplacesTheOutputOnlyWhenTheBuildSucceeds) {
  ScratchPath output;
  std::ofstream(output.path()) << "old database";
  DictionaryText broken;
  broken.sources.push_back({1, "A", "A"});
  broken.definitions.push_back({1, "x", 1, 1, {}});  // user 1 does not exist
  EXPECT_THROW(write_dictionary_file(broken, output.path()), BuildError);
  EXPECT_EQ(std::filesystem::file_size(output.path()), 12u);
  EXPECT_FALSE(std::filesystem::exists(output.partial()));

  DictionaryText good = broken;
  good.users.push_back({1, "ana"});
  good.lexemes.push_back(lexeme(1, "casă", {"casă"}));
  std::vector<std::string> phases;
  BuildOptions options;
  options.progress = [&](const BuildProgress& step) {
    if (phases.empty() || phases.back() != step.phase) phases.emplace_back(step.phase);
  };
  EXPECT_EQ(write_dictionary_file(good, output.path(), options).definitions, 1u);
  EXPECT_FALSE(std::filesystem::exists(output.partial()));
  EXPECT_EQ(DatabaseReader(output.path()).value("SELECT count(*) FROM definition"), "1");
  EXPECT_THAT(phases, ::testing::ElementsAre(
                          "writing records", "checking references", "indexing word positions",
                          "building the trigram index", "writing the trigram postings",
                          "creating indexes", "writing the neighbour table", "analysing"));
}

}  // namespace
}  // namespace orzu::builder
