#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "testing/fixture_database.h"
#include "tools/dictionary_builder/dictionary_writer.h"
#include "tools/realistic_dictionary/lexicon.h"
#include "tools/realistic_dictionary/realistic_dictionary.h"
#include "tools/realistic_dictionary/word_list.h"

namespace orzu::realistic {
namespace {

namespace fs = std::filesystem;

// --- word list -------------------------------------------------------------

TEST(WordList, ReadsTheStemsOfADicFile) {
  std::istringstream dic("4\ncasă/FG\nmasă\n\nADN/i po:noun\nŞcoală/X\n");
  EXPECT_EQ(read_dic_stems(dic), (std::vector<std::string>{"casă", "masă", "ADN", "Şcoală"}));

  std::istringstream again("2\nlupt/KN\nveste\n");
  const std::vector<DicEntry> entries = read_dic_entries(again);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].flags, "KN");
  EXPECT_EQ(entries[1].flags, "");
  std::istringstream expanded("lupt\nlupta\nveste\n");
  const WordList words = group_forms(entries, expanded);
  ASSERT_EQ(words.size(), 2u);
  EXPECT_EQ(words[0].flags, "KN");
  EXPECT_EQ(words[0].forms, (std::vector<std::string>{"lupt", "lupta"}));
}

TEST(WordList, GroupsExpandedFormsByStem) {
  struct Case {
    const char* name;
    std::vector<std::string> stems;
    std::string expanded;
    std::vector<StemEntry> expected;
  };
  const std::vector<Case> cases = {
      {"each stem starts its entry",
       {"casă", "masă"},
       "casă\ncase\ncasei\nmasă\nmese\n",
       {{"casă", {"casă", "case", "casei"}}, {"masă", {"masă", "mese"}}}},
      {"repeated forms of one entry count once",
       {"lup"},
       "lup\nlupi\nlup\nlupi\nlupului\n",
       {{"lup", {"lup", "lupi", "lupului"}}}},
      {"the same form in two entries is kept in both",
       {"car", "cer"},
       "car\ncare\ncer\ncare\n",
       {{"car", {"car", "care"}}, {"cer", {"cer", "care"}}}},
      {"two entries with one stem (homonyms)",
       {"bar", "bar"},
       "bar\nbaruri\nbar\nbari\n",
       {{"bar", {"bar", "baruri"}}, {"bar", {"bar", "bari"}}}},
      {"a form equal to the next stem starts that entry early",
       {"casa", "case"},
       "casa\ncase\ncasei\ncase\ncasele\n",
       {{"casa", {"casa"}}, {"case", {"case", "casei", "casele"}}}},
      {"carriage returns and forms before the first stem are dropped",
       {"om"},
       "zgomot\r\nom\r\noameni\r\n",
       {{"om", {"om", "oameni"}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::istringstream expanded(c.expanded);
    const WordList words = group_forms(c.stems, expanded);
    ASSERT_EQ(words.size(), c.expected.size());
    for (std::size_t i = 0; i < words.size(); ++i) {
      EXPECT_EQ(words[i].stem, c.expected[i].stem);
      EXPECT_EQ(words[i].forms, c.expected[i].forms);
    }
  }
}

TEST(WordList, CacheRoundTripsAndRejectsAnotherHeader) {
  const WordList words = {{"casă", {"casă", "case"}, "AF"}, {"ADN", {"ADN", "ADN-ul"}}};
  std::stringstream file;
  write_word_list(words, "# header A", file);
  WordList read;
  ASSERT_TRUE(read_word_list(file, "# header A", read));
  ASSERT_EQ(read.size(), 2u);
  EXPECT_EQ(read[0].flags, "AF");
  EXPECT_EQ(read[1].stem, "ADN");
  EXPECT_EQ(read[1].flags, "");
  EXPECT_EQ(read[1].forms, (std::vector<std::string>{"ADN", "ADN-ul"}));

  std::stringstream again;
  write_word_list(words, "# header A", again);
  EXPECT_FALSE(read_word_list(again, "# header B", read));
}

// A stand-in for unmunch that prints a fixed expansion and counts its runs.
class FakeUnmunch : public ::testing::Test {
 protected:
  void SetUp() override {
    directory_ = orzu::test::unique_temporary_path("fake unmunch");
    fs::create_directories(directory_);
    program_ = directory_ / "un'munch";  // a quote, to test the shell quoting
    runs_ = directory_ / "runs";
    std::ofstream script(program_);
    script << "#!/bin/sh\n"
           << "echo run >> '" << runs_.string() << "'\n"
           << "echo 'parsing line: noise' >&2\n"
           << "printf 'casă\\ncase\\nmasă\\nmese\\n'\n";
    script.close();
    fs::permissions(program_, fs::perms::owner_all);
    dic_ = directory_ / "ro.dic";
    std::ofstream(dic_) << "2\ncasă/F\nmasă/F\n";
    std::ofstream(directory_ / "ro.aff") << "SET UTF-8\n";
  }
  void TearDown() override { fs::remove_all(directory_); }

  int runs() const {
    std::ifstream in(runs_);
    int count = 0;
    for (std::string line; std::getline(in, line);) ++count;
    return count;
  }

  fs::path directory_, program_, runs_, dic_;
};

TEST_F(FakeUnmunch, RunsOnceThenReadsTheCache) {
  const WordListSource source{dic_, directory_ / "ro.aff", program_.string()};
  const fs::path cache = directory_ / "cache" / "forms.txt";
  for (int attempt = 0; attempt < 2; ++attempt) {
    SCOPED_TRACE(attempt);
    const WordList words = load_word_list(source, cache);
    ASSERT_EQ(words.size(), 2u);
    EXPECT_EQ(words[1].forms, (std::vector<std::string>{"masă", "mese"}));
  }
  EXPECT_EQ(runs(), 1);

  // A changed .dic file invalidates the cache.
  std::ofstream(dic_) << "2\ncasă/FG\nmasă/F\n";
  load_word_list(source, cache);
  EXPECT_EQ(runs(), 2);
}

TEST_F(FakeUnmunch, AFailingProgramIsAnError) {
  const WordListSource source{dic_, directory_ / "ro.aff", (directory_ / "missing").string()};
  EXPECT_THROW(load_word_list(source, {}), std::runtime_error);
}

// --- lexicon ---------------------------------------------------------------

TEST(Lexicon, NormalisesFormsAndNumbersHomonyms) {
  const WordList words = {{"Şcoală", {"Şcoală", "şcoli", "Școli"}},
                          {"bar", {"bar", "baruri"}},
                          {"bar", {"bar", "bari"}},
                          {"café", {"café"}}};
  const Lexicon lexicon = make_lexicon(words, 1.0);
  ASSERT_EQ(lexicon.size(), 4u);
  EXPECT_EQ(lexicon[0].id, 1);
  EXPECT_EQ(lexicon[0].headword, "Școală");
  EXPECT_EQ(lexicon[0].homonym_number, 0);
  ASSERT_EQ(lexicon[0].forms.size(), 2u);  // "şcoli" and "Școli" are one form
  EXPECT_EQ(lexicon[0].forms[0].inflection_dia, "școală");
  EXPECT_EQ(lexicon[0].forms[0].inflection, "scoala");
  EXPECT_EQ(lexicon[0].forms[0].written, "Școală");
  EXPECT_EQ(lexicon[1].homonym_number, 1);
  EXPECT_EQ(lexicon[2].homonym_number, 2);
  EXPECT_EQ(lexicon[3].forms[0].inflection_dia, "cafe");  // foreign marks fold
}

TEST(Lexicon, AScaleKeepsAnEvenlySpreadShare) {
  WordList words;
  for (int i = 0; i < 1000; ++i)
    words.push_back({"w" + std::to_string(i), {"w" + std::to_string(i)}});
  const Lexicon tenth = make_lexicon(words, 0.1);
  ASSERT_EQ(tenth.size(), 100u);
  EXPECT_EQ(tenth.front().headword, "w9");
  EXPECT_EQ(tenth.back().headword, "w999");
  EXPECT_EQ(tenth.back().id, 100);
  EXPECT_EQ(make_lexicon(words, 1.0).size(), 1000u);
}

// --- the whole dictionary ----------------------------------------------------

// Invented words over a Romanian alphabet, with forms, proper names and
// homonyms, enough for the frequencies to mean something.
WordList synthetic_words(int count) {
  static const std::vector<std::string> syllables = {"ca", "să", "mâ", "ri", "țe", "lo", "pu",
                                                     "șa", "ne", "dî", "vo", "bu", "te", "ză"};
  WordList words;
  for (int i = 0; i < count; ++i) {
    std::string stem;
    for (int n = i, k = 0; k < 3; ++k, n /= static_cast<int>(syllables.size())) {
      stem += syllables[static_cast<std::size_t>(n) % syllables.size()];
    }
    if (i % 50 == 0) stem = to_upper_latin(stem);  // a proper name
    if (i % 97 == 1) stem = words.back().stem;     // a homonym
    words.push_back({stem, {stem, stem + "le", stem + "lor", stem + "i"}});
  }
  return words;
}

std::string dump(const fs::path& path) {
  sqlite3* connection = nullptr;
  sqlite3_open_v2(path.string().c_str(), &connection, SQLITE_OPEN_READONLY, nullptr);
  std::string text;
  for (const char* sql :
       {"select * from source order by id", "select * from abbreviation order by rowid",
        "select * from user order by id", "select * from lexem order by rowid",
        "select * from definition order by id",
        "select * from lexem_definition order by lexem_id, definition_id",
        "select count(*) from defindex"}) {
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(connection, sql, -1, &statement, nullptr);
    while (sqlite3_step(statement) == SQLITE_ROW) {
      for (int column = 0; column < sqlite3_column_count(statement); ++column) {
        const auto* value = sqlite3_column_text(statement, column);
        text += value ? reinterpret_cast<const char*>(value) : "NULL";
        text += '\t';
      }
      text += '\n';
    }
    sqlite3_finalize(statement);
  }
  sqlite3_close(connection);
  return text;
}

class GeneratedDictionary : public ::testing::Test {
 protected:
  void TearDown() override {
    for (const fs::path& path : paths_) fs::remove(path);
  }

  fs::path build(const Lexicon& lexicon, uint64_t seed) {
    paths_.push_back(orzu::test::unique_temporary_path("realistic"));
    builder::DictionaryWriter writer(paths_.back());
    feed_realistic_dictionary(lexicon, {seed}, writer);
    writer.finish();
    return paths_.back();
  }

  std::vector<fs::path> paths_;
};

TEST_F(GeneratedDictionary, TheSameSeedGivesTheSameDatabase) {
  const Lexicon lexicon = make_lexicon(synthetic_words(600), 1.0);
  const std::string first = dump(build(lexicon, 7));
  EXPECT_EQ(first, dump(build(lexicon, 7)));
  EXPECT_NE(first, dump(build(lexicon, 8)));
}

TEST_F(GeneratedDictionary, LooksLikeARealDictionary) {
  const Lexicon lexicon = make_lexicon(synthetic_words(3000), 1.0);
  const fs::path path = build(lexicon, 1);
  sqlite3* connection = nullptr;
  ASSERT_EQ(sqlite3_open_v2(path.string().c_str(), &connection, SQLITE_OPEN_READONLY, nullptr),
            SQLITE_OK);
  auto number = [&](const char* sql) {
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(connection, sql, -1, &statement, nullptr);
    sqlite3_step(statement);
    const double value = sqlite3_column_double(statement, 0);
    sqlite3_finalize(statement);
    return value;
  };

  EXPECT_EQ(number("select count(*) from lexem where id not in (select lexem_id from "
                   "lexem_definition)"),
            0);
  const double per_lexeme =
      number("select count(*) from definition") / number("select count(distinct id) from lexem");
  EXPECT_GT(per_lexeme, 1.2);
  EXPECT_LT(per_lexeme, 1.45);
  EXPECT_GE(number("select count(*) from source"), 30);
  EXPECT_LT(number("select min(length(definition)) from definition"), 60);
  EXPECT_GT(number("select max(length(definition)) from definition"), 2000);
  EXPECT_GT(number("select count(*) from defindex") / number("select count(*) from definition"),
            20);

  // The markup of the formatter, and abbreviations that the source's table
  // mostly lists.
  std::map<std::string, int> markup_seen;
  int abbreviations = 0;
  int listed = 0;
  std::set<std::pair<int, std::string>> tables;
  {
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(connection, "select source_id, abbrev from abbreviation", -1, &statement,
                       nullptr);
    while (sqlite3_step(statement) == SQLITE_ROW) {
      tables.emplace(sqlite3_column_int(statement, 0),
                     reinterpret_cast<const char*>(sqlite3_column_text(statement, 1)));
    }
    sqlite3_finalize(statement);
  }
  const std::regex abbreviation("#([^#]+)#");
  sqlite3_stmt* statement = nullptr;
  sqlite3_prepare_v2(connection, "select source_id, definition from definition", -1, &statement,
                     nullptr);
  while (sqlite3_step(statement) == SQLITE_ROW) {
    const int source = sqlite3_column_int(statement, 0);
    const std::string body = reinterpret_cast<const char*>(sqlite3_column_text(statement, 1));
    for (const char* markup : {"@", "$", "#", "%", "**", " * ", "^", "_", "^{"}) {
      if (body.find(markup) != std::string::npos) ++markup_seen[markup];
    }
    for (std::sregex_iterator it(body.begin(), body.end(), abbreviation), end; it != end; ++it) {
      ++abbreviations;
      if (tables.count({source, (*it)[1].str()})) ++listed;
    }
  }
  sqlite3_finalize(statement);
  sqlite3_close(connection);
  for (const char* markup : {"@", "$", "#", "%", "**", " * ", "^", "_", "^{"}) {
    SCOPED_TRACE(markup);
    EXPECT_GT(markup_seen[markup], 0);
  }
  ASSERT_GT(abbreviations, 1000);
  EXPECT_GT(listed, abbreviations * 9 / 10);
  EXPECT_LT(listed, abbreviations);
}

}  // namespace
}  // namespace orzu::realistic
