// The demo dictionary holds what the engine's look-ups and the command-line
// examples rely on. Each test names the case it keeps alive.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "text/edit_distance.h"
#include "tools/dictionary_builder/definition_words.h"
#include "tools/dictionary_builder/dictionary_file.h"
#include "tools/dictionary_builder/dictionary_text.h"
#include "tools/tests/database_reader.h"

namespace orzu::builder {
namespace {

using test::DatabaseReader;
using test::Rows;
using test::ScratchPath;
using ::testing::Contains;
using ::testing::IsEmpty;
using ::testing::IsSupersetOf;
using ::testing::Not;

class DemoDictionary : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    file_ = new ScratchPath;
    const std::vector<TextInput> inputs = {read_dictionary_file(ORZU_DEMO_DICTIONARY_TEXT)};
    counts_ = write_dictionary_file(parse_dictionary_text(inputs), file_->path());
    database_ = new DatabaseReader(file_->path());
  }
  static void TearDownTestSuite() {
    delete database_;
    delete file_;
  }

  static std::vector<std::string> column(std::string_view sql) {
    std::vector<std::string> values;
    for (const auto& row : database_->rows(sql)) values.push_back(row.at(0));
    return values;
  }

  // The lexemes that have `form` among their forms with diacritics.
  static std::vector<std::string> lexemes_with_form(const std::string& form) {
    return column("SELECT DISTINCT id FROM lexem WHERE inflection_dia = '" + form +
                  "' ORDER BY id");
  }

  static std::vector<std::string> forms_within_one_edit(const std::string& plain) {
    std::vector<std::string> found;
    for (const std::string& form : column("SELECT DISTINCT inflection FROM lexem")) {
      if (edit_distance(form, plain) < 2) found.push_back(form);
    }
    return found;
  }

  static inline ScratchPath* file_ = nullptr;
  static inline DatabaseReader* database_ = nullptr;
  static inline BuildCounts counts_;
};

TEST_F(DemoDictionary, HasTheSizeOfASmallRealDictionary) {
  EXPECT_EQ(counts_.sources, 3u);
  EXPECT_GE(counts_.lexemes, 50u);
  EXPECT_GE(counts_.definitions, 100u);
  EXPECT_GE(counts_.users, 2u);
  // Every source has its own abbreviation table and definitions; every
  // lexeme has at least one definition.
  EXPECT_EQ(database_->value("SELECT count(DISTINCT source_id) FROM abbreviation"), "3");
  EXPECT_EQ(database_->value("SELECT count(DISTINCT source_id) FROM definition"), "3");
  EXPECT_EQ(database_->value("SELECT count(*) FROM (SELECT DISTINCT id FROM lexem) WHERE id NOT "
                             "IN (SELECT lexem_id FROM lexem_definition)"),
            "0");
}

TEST_F(DemoDictionary, BuildsWithoutWarningsApartFromTheIntendedUnlistedAbbreviations) {
  const std::vector<TextInput> inputs = {read_dictionary_file(ORZU_DEMO_DICTIONARY_TEXT)};
  TextWarnings warnings;
  parse_dictionary_text(inputs, &warnings);
  EXPECT_EQ(describe(warnings), "no warnings, 3 allowed");
}

TEST_F(DemoDictionary, HasTheHeadwordCasesOfTheExactLookup) {
  // 'casă', 'casa' and 'case' are forms of one lexeme; 'casa' is also the
  // form without diacritics of 'casă' (the retry of "original_all").
  EXPECT_EQ(lexemes_with_form("casă"), lexemes_with_form("casa"));
  EXPECT_EQ(lexemes_with_form("casă"), lexemes_with_form("case"));
  EXPECT_EQ(column("SELECT DISTINCT inflection FROM lexem WHERE inflection_dia = 'casă'"),
            std::vector<std::string>{"casa"});
  // 'luptă' is a headword and a form of the verb 'lupta' (exact-match order).
  EXPECT_EQ(column("SELECT DISTINCT id FROM lexem WHERE lexem = 'luptă'").size(), 1u);
  EXPECT_EQ(lexemes_with_form("luptă").size(), 2u);
  // 'luptă' and 'lupte' are one edit apart, and 'lupte' is a form of both.
  EXPECT_EQ(lexemes_with_form("lupte"), lexemes_with_form("luptă"));
  // Homonyms: two lexemes with the headword 'mare'.
  EXPECT_EQ(column("SELECT DISTINCT id FROM lexem WHERE lexem = 'mare'").size(), 2u);
  // A headword written with a capital letter.
  EXPECT_EQ(column("SELECT DISTINCT id FROM lexem WHERE lexem = 'Dunăre'").size(), 1u);
}

TEST_F(DemoDictionary, HasMisspellingsForTheScanAndForTheTrigramIndex) {
  // 'cesa' (4 bytes) goes to the scan, 'lupra' and 'zapeda' (5 bytes or more)
  // to the trigram index; none is a form, each is one edit from one.
  for (const std::string plain : {"cesa", "flor", "lupra", "zapeda", "copak"}) {
    SCOPED_TRACE(plain);
    EXPECT_THAT(column("SELECT inflection FROM lexem"), Not(Contains(plain)));
    EXPECT_THAT(forms_within_one_edit(plain), Not(IsEmpty()));
  }
  // The trigram search of the approximate look-up finds 'lupta' for 'lupra'.
  const Rows rows = database_->rows(
      "SELECT lex_id, lexem, inflection FROM lexem_trigram WHERE inflection MATCH "
      "'\"lup\" OR \"upr\" OR \"pra\"' ORDER BY bm25(lexem_trigram) LIMIT 1000");
  std::set<std::string> near;
  for (const auto& row : rows) {
    if (edit_distance(row[2], "lupra") < 2) near.insert(row[0]);
  }
  EXPECT_EQ(near, (std::set<std::string>{"3", "4"}));
}

TEST_F(DemoDictionary, HasAPhraseCloseTogetherInOneDefinitionAndFarApartInAnother) {
  // For 'apă rece': the spans (highest minus lowest position) of the
  // definitions that hold both lexemes.
  const Rows rows = database_->rows(
      "SELECT definition_id, max(position) - min(position) FROM defindex "
      "WHERE lexem_id IN (SELECT id FROM lexem WHERE lexem IN ('apă', 'rece')) "
      "GROUP BY definition_id HAVING count(DISTINCT lexem_id) = 2");
  std::map<std::string, int> spans;
  for (const auto& row : rows) spans[row[0]] = std::stoi(row[1]);
  ASSERT_GE(spans.size(), 2u);
  EXPECT_EQ(spans["113"], 1);
  EXPECT_GE(spans["112"], 20);
}

TEST_F(DemoDictionary, HasStopWordsSharedDefinitionsAndEveryMarkupElement) {
  const Rows bodies = database_->rows("SELECT id, definition FROM definition");
  std::set<std::string> words;
  std::string all;
  for (const auto& row : bodies) {
    for (const std::string& word : definition_words(row[1])) words.insert(word);
    all += row[1] + "\n";
  }
  EXPECT_THAT(words, IsSupersetOf({"și", "de", "la", "în", "cu", "pe", "care"}));
  // 'casă și masă' appears as one expression, shared by both lexemes.
  EXPECT_EQ(column("SELECT lexem_id FROM lexem_definition WHERE definition_id = 6 ORDER BY 1"),
            (std::vector<std::string>{"1", "2"}));
  for (const char* pattern :
       {R"(\*\*)", R"(\*\*\*)", R"([^*]\*[^*])", "%", R"(\^\d)", R"(_\d)", R"(\^\{[^}]*\})",
        R"(_\{[^}]*\})", "#[^#]+#", "@[^@]+@", R"(\$[^$]+\$)", "ş|ţ|Ş|Ţ"}) {
    SCOPED_TRACE(pattern);
    EXPECT_TRUE(std::regex_search(all, std::regex(pattern)));
  }
}

TEST_F(DemoDictionary, HasListedAndUnlistedAbbreviationsAndBothLetterForms) {
  std::map<std::string, std::set<std::string>> used;  // source -> abbreviations
  const std::regex abbreviation("#(.+?)#");
  for (const auto& row : database_->rows("SELECT source_id, definition FROM definition")) {
    for (std::sregex_iterator it(row[1].begin(), row[1].end(), abbreviation), end; it != end;
         ++it) {
      used[row[0]].insert((*it)[1]);
    }
  }
  std::set<std::pair<std::string, std::string>> listed;
  for (const auto& row : database_->rows("SELECT source_id, abbrev FROM abbreviation")) {
    listed.emplace(row[0], row[1]);
  }
  for (const char* source : {"1", "2", "3"}) {
    SCOPED_TRACE(source);
    const auto& abbreviations = used[source];
    EXPECT_TRUE(std::any_of(abbreviations.begin(), abbreviations.end(), [&](const std::string& a) {
      return listed.contains({source, a});
    }));
    EXPECT_TRUE(std::any_of(abbreviations.begin(), abbreviations.end(), [&](const std::string& a) {
      return !listed.contains({source, a});
    }));
  }
  EXPECT_EQ(database_->value("SELECT count(*) FROM abbreviation WHERE description IS NULL"), "1");
  // Source names with comma-below and with cedilla letters.
  const std::vector<std::string> names = column("SELECT name FROM source ORDER BY id");
  EXPECT_NE(names[0].find("ț"), std::string::npos);
  EXPECT_NE(names[1].find("ș"), std::string::npos);
  EXPECT_NE(names[2].find("ţ"), std::string::npos);
}

}  // namespace
}  // namespace orzu::builder
