#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/search_engine.h"
#include "engine/tests/engine_fixture.h"

namespace orzu {
namespace {

using engine_testing::Dictionary;
using engine_testing::lexeme_ids;
using engine_testing::StatementLog;

constexpr const char* kProbe = "select 1 from lexem_trigram limit 1";
constexpr const char* kTrigramStatement =
    "select lex_id, lexem, inflection from lexem_trigram where inflection match ? order by "
    "bm25(lexem_trigram) limit 1000";
constexpr const char* kScanStatement =
    "select distinct id, lexem from lexem where similar(inflection, ?) < 2";

enum class TrigramIndex { present, absent, not_fts };

// Every form also stands in the trigram index unless the case removes it.
void fill_forms(Dictionary& dictionary, TrigramIndex index) {
  const struct {
    int64_t id;
    const char* headword;
    const char* inflection;
  } forms[] = {{1, "luptă", "lupta"}, {2, "lupte", "lupte"}, {3, "lipta", "lipta"},
               {4, "lepte", "lepte"}, {5, "lutpa", "lutpa"}, {6, "casă", "casa"},
               {7, "cash", "cash"},   {8, "masă", "masa"},   {9, "carte", "carte"}};
  for (const auto& form : forms) {
    dictionary.add_form(form.id, form.headword, form.inflection, form.headword);
    dictionary.exec("insert into lexem_trigram values (" + std::to_string(form.id) + ", '" +
                    form.headword + "', '" + form.inflection + "')");
  }
  if (index == TrigramIndex::absent) dictionary.exec("drop table lexem_trigram");
  if (index == TrigramIndex::not_fts) {
    // Readable, so the probe passes, but no trigram index: bm25 does not apply.
    dictionary.exec("drop table lexem_trigram");
    dictionary.exec("create table lexem_trigram (lex_id, lexem, inflection)");
  }
}

std::vector<int64_t> sorted(std::vector<int64_t> ids) {
  std::sort(ids.begin(), ids.end());
  return ids;
}

TEST(LookupSimilar, AcceptsFormsWithinOneEditWhicheverWayRuns) {
  const struct {
    const char* query;
    std::vector<int64_t> expected;
  } cases[] = {
      {"lupta", {1, 2, 3}},  // not 'lepte' (2 edits) nor 'lutpa' (a swap costs 2)
      {"lúptă", {1, 2, 3}},  // diacritics do not count
      {"lutpa", {5}},       {"cartea", {9}},
      {"xyzzy", {}},        {"casa", {6, 7, 8}},  // under 5 bytes: always the scan
      {"casă", {6, 7, 8}},
  };
  for (TrigramIndex index : {TrigramIndex::present, TrigramIndex::absent, TrigramIndex::not_fts}) {
    Dictionary dictionary;
    fill_forms(dictionary, index);
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.query) + " index " + std::to_string(static_cast<int>(index)));
      SearchEngine engine(dictionary.connection(), SearchOptions{});
      const LexemeMatches matches = engine.lookup_similar(c.query);
      EXPECT_EQ(sorted(lexeme_ids(matches)), c.expected);
      for (const LexemeMatch& match : matches) EXPECT_EQ(match.found_text, c.query);
    }
  }
}

TEST(LookupSimilar, UsesTheIndexForLongQueriesInItsOrder) {
  Dictionary dictionary;
  fill_forms(dictionary, TrigramIndex::present);
  SearchEngine engine(dictionary.connection(), SearchOptions{});
  StatementLog log(dictionary.connection());

  // The best bm25 score first: all three trigrams, then two, then one.
  EXPECT_EQ(lexeme_ids(engine.lookup_similar("lupta")), (std::vector<int64_t>{1, 2, 3}));
  ASSERT_EQ(log.texts(), (std::vector<std::string>{kProbe, kTrigramStatement}));
  EXPECT_EQ(log.expanded()[1].substr(log.expanded()[1].find("match ")),
            "match '\"lup\" OR \"upt\" OR \"pta\"' order by bm25(lexem_trigram) limit 1000");

  // Nothing within one edit: the index's answer stands, and the probe is
  // not repeated within the engine.
  log.clear();
  EXPECT_TRUE(engine.lookup_similar("xyzzy").empty());
  EXPECT_EQ(log.texts(), (std::vector<std::string>{kTrigramStatement}));

  // A short query neither probes nor asks the index.
  SearchEngine fresh(dictionary.connection(), SearchOptions{});
  log.clear();
  fresh.lookup_similar("casă");
  EXPECT_EQ(log.texts(), (std::vector<std::string>{kScanStatement}));
  EXPECT_NE(log.expanded()[0].find("similar(inflection, 'casa')"), std::string::npos);
}

TEST(LookupSimilar, FallsBackToTheScanWhenTheIndexCannotServe) {
  for (TrigramIndex index : {TrigramIndex::absent, TrigramIndex::not_fts}) {
    SCOPED_TRACE(static_cast<int>(index));
    Dictionary dictionary;
    fill_forms(dictionary, index);
    SearchEngine engine(dictionary.connection(), SearchOptions{});
    StatementLog log(dictionary.connection());
    engine.lookup_similar("lupta");
    ASSERT_FALSE(log.texts().empty());
    EXPECT_EQ(log.texts().back(), kScanStatement);
    EXPECT_EQ(std::count(log.texts().begin(), log.texts().end(), kTrigramStatement), 0);
  }
}

TEST(LookupSimilar, QuotesDoubleQuotesInTrigrams) {
  Dictionary dictionary;
  fill_forms(dictionary, TrigramIndex::present);
  SearchEngine engine(dictionary.connection(), SearchOptions{});
  StatementLog log(dictionary.connection());
  EXPECT_TRUE(engine.lookup_similar("ab\"cd").empty());
  ASSERT_EQ(log.expanded().size(), 2u);
  EXPECT_NE(log.expanded()[1].find("'\"ab\"\"\" OR \"b\"\"c\" OR \"\"\"cd\"'"), std::string::npos);
}

// A query far longer than any word answers at once, yet a form long enough
// to lie within one edit is still found, by either way.
TEST(LookupSimilar, LongQueriesFindOnlyFormsLongEnough) {
  const std::string long_form(80, 'q');
  for (TrigramIndex index : {TrigramIndex::present, TrigramIndex::absent}) {
    SCOPED_TRACE(static_cast<int>(index));
    Dictionary dictionary;
    fill_forms(dictionary, index);
    SearchEngine engine(dictionary.connection(), SearchOptions{});
    EXPECT_TRUE(engine.lookup_similar(std::string(100000, 'q')).empty());

    dictionary.add_form(10, long_form, long_form, long_form);
    if (index == TrigramIndex::present) {
      dictionary.exec("insert into lexem_trigram values (10, '" + long_form + "', '" + long_form +
                      "')");
    }
    SearchEngine again(dictionary.connection(), SearchOptions{});
    EXPECT_EQ(lexeme_ids(again.lookup_similar(long_form + "q")), (std::vector<int64_t>{10}));
    EXPECT_EQ(lexeme_ids(again.lookup_similar(std::string(79, 'q') + "x")),
              (std::vector<int64_t>{10}));
    EXPECT_TRUE(again.lookup_similar(long_form + "qq").empty());
  }
}

TEST(LookupSimilar, WithoutTheScanTableTheRequestFails) {
  test::FixtureDatabase empty(false);
  SearchEngine engine(empty.connection(), SearchOptions{});
  EXPECT_THROW(engine.lookup_similar("lupta"), std::runtime_error);
}

}  // namespace
}  // namespace orzu
