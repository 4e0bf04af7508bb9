#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "database/statement.h"
#include "engine/search_engine.h"
#include "engine/tests/engine_fixture.h"
#include "text/letters.h"
#include "tools/dictionary_builder/neighbour_table.h"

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

enum class TrigramIndex { present, absent, not_fts, without_positions };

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
  if (index == TrigramIndex::without_positions) {
    // The statement compiles, but FTS5 refuses its column filter on the
    // first step.
    dictionary.exec("drop table lexem_trigram");
    dictionary.exec(
        "create virtual table lexem_trigram using fts5(lex_id unindexed, lexem unindexed, "
        "inflection, tokenize = 'trigram', detail = none)");
    dictionary.exec("insert into lexem_trigram select id, lexem, inflection from lexem");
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

// An index that cannot serve, whether its statement fails to compile or
// fails while it runs, leaves the answer to the scan: never "not found".
TEST(LookupSimilar, FallsBackToTheScanWhenTheIndexCannotServe) {
  const std::vector<int64_t> within_one_edit = {1, 2, 3};
  for (TrigramIndex index :
       {TrigramIndex::absent, TrigramIndex::not_fts, TrigramIndex::without_positions}) {
    SCOPED_TRACE(static_cast<int>(index));
    Dictionary dictionary;
    fill_forms(dictionary, index);
    SearchEngine engine(dictionary.connection(), SearchOptions{});
    StatementLog log(dictionary.connection());
    EXPECT_EQ(sorted(lexeme_ids(engine.lookup_similar("lupta"))), within_one_edit);
    ASSERT_FALSE(log.texts().empty());
    EXPECT_EQ(log.texts().back(), kScanStatement);
    EXPECT_EQ(std::count(log.texts().begin(), log.texts().end(), kTrigramStatement),
              index == TrigramIndex::without_positions ? 1 : 0);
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

// Forms whose rows, identifiers and headwords stand in three different
// orders, with homonyms, several matching forms per lexeme, a pair (id,
// headword) on several rows, a stray byte and multi-byte letters.
void fill_short_forms(Dictionary& dictionary) {
  const struct {
    int64_t id;
    const char* headword;
    const char* inflection;
  } forms[] = {{9, "casă", "casa"},     {3, "cașă", "casa"},  {9, "casă", "case"},
               {5, "masă", "masa"},     {5, "masă", "mese"},  {2, "cas", "cas"},
               {7, "ca", "ca"},         {4, "bcasa", "case"}, {1, "zară", "cara"},
               {8, "ață", "ata"},       {6, "a", "a"},        {10, "ăla", "ala"},
               {11, "café", "caf\xE9"}, {12, "cafe", "cafe"}, {13, "casată", "casata"},
               {14, "ce", "ce"},        {15, "c", "c"},       {16, "cast", "cast"},
               {17, "acasă", "acasa"}};
  for (const auto& form : forms) {
    dictionary.add_form(form.id, form.headword, form.inflection, form.headword);
  }
}

std::vector<int64_t> scanned_ids(sqlite3* connection, const std::string& folded) {
  StatementHandle scan = prepare_statement(connection, kScanStatement);
  scan.bind_text(1, folded);
  std::vector<int64_t> ids;
  while (scan.step_row()) ids.push_back(scan.column_int64(0));
  return ids;
}

enum class Layout {
  as_built,
  without_headword_index,
  covering_headword_index,
  stale,
  // Each leaves the validity row in place but changes what it was built
  // against, then adds a form the keys do not know.
  table_rebuilt,  // SQLite's documented way to change a table: the triggers go
  trigger_dropped,
  other_schema_change,
};

// Changes the dictionary the way the layout says, after its neighbour table
// was written. A layout the table was built for is stamped anew, as the
// builder would have stamped it.
void lay_out(Dictionary& dictionary, Layout layout) {
  switch (layout) {
    case Layout::as_built:
      return;
    case Layout::without_headword_index:
      dictionary.exec("drop index lexem_by_lexem");
      break;
    case Layout::covering_headword_index:
      dictionary.exec("drop index lexem_by_lexem");
      dictionary.exec("create index lexem_by_lexem on lexem(lexem, id, inflection)");
      break;
    case Layout::stale:
      dictionary.add_form(18, "casc", "casc", "casc");
      return;
    case Layout::table_rebuilt:
      dictionary.exec(
          "begin;"
          "create table lexem_new (id integer not null, lexem text not null,"
          "  inflection text not null, inflection_dia text not null);"
          "insert into lexem_new select id, lexem, inflection, inflection_dia from lexem;"
          "drop table lexem;"
          "alter table lexem_new rename to lexem;"
          "create index lexem_by_lexem on lexem(lexem, id);"
          "create index lexem_by_inflection on lexem(inflection, id);"
          "commit;");
      dictionary.add_form(18, "casc", "casc", "casc");
      return;
    case Layout::trigger_dropped:
      dictionary.exec("drop trigger lexem_neighbour_stale_after_insert");
      dictionary.add_form(18, "casc", "casc", "casc");
      return;
    case Layout::other_schema_change:
      dictionary.exec("create table notes (note text)");
      return;
  }
  builder::stamp_neighbour_table(dictionary.connection());
}

// With the neighbour table, a short query finds what the scan statement
// finds, in its order, without scanning; when the table is stale, no longer
// built against this schema, or the scan's plan is one it does not
// reproduce, the scan itself answers.
TEST(LookupSimilar, ShortQueriesThroughTheNeighbourTableAnswerAsTheScan) {
  const char* queries[] = {"casa", "cașa", "casă", "cas",  "ca",  "c",  "a", "ă",       "xyz",
                           "café", "cafe", "cae",  "mase", "ala", "zz", "",  "caf\xE9", "ast"};
  for (const Layout layout :
       {Layout::as_built, Layout::without_headword_index, Layout::covering_headword_index,
        Layout::stale, Layout::table_rebuilt, Layout::trigger_dropped,
        Layout::other_schema_change}) {
    Dictionary dictionary;
    dictionary.exec("begin");  // one write to the disk, not one per row
    fill_short_forms(dictionary);
    builder::write_neighbour_table(dictionary.connection());
    dictionary.exec("commit");
    lay_out(dictionary, layout);
    const bool through_table =
        layout == Layout::as_built || layout == Layout::without_headword_index;
    for (const char* query : queries) {
      SCOPED_TRACE(::testing::Message() << query << ", layout " << static_cast<int>(layout));
      SearchEngine engine(dictionary.connection(), SearchOptions{});
      StatementLog log(dictionary.connection());
      const LexemeMatches matches = engine.lookup_similar(query);
      EXPECT_EQ(std::count(log.texts().begin(), log.texts().end(), kScanStatement),
                through_table ? 0 : 1);
      for (const LexemeMatch& match : matches) EXPECT_EQ(match.found_text, query);
      log.clear();
      EXPECT_EQ(lexeme_ids(matches),
                scanned_ids(dictionary.connection(), fold_all_diacritics(query)));
    }
  }
}

// The order the scan gives here is the headword index's, not the rows' nor
// the identifiers': the test above would not tell the two plans apart if
// they agreed.
TEST(LookupSimilar, TheTwoReproducedPlansGiveDifferentOrders) {
  Dictionary dictionary;
  fill_short_forms(dictionary);
  EXPECT_EQ(scanned_ids(dictionary.connection(), "casa"),
            (std::vector<int64_t>{17, 4, 2, 16, 9, 3, 5, 1}));
  dictionary.exec("drop index lexem_by_lexem");
  EXPECT_EQ(scanned_ids(dictionary.connection(), "casa"),
            (std::vector<int64_t>{9, 3, 5, 2, 4, 1, 16, 17}));
}

TEST(LookupSimilar, WithoutTheScanTableTheRequestFails) {
  test::FixtureDatabase empty(false);
  SearchEngine engine(empty.connection(), SearchOptions{});
  EXPECT_THROW(engine.lookup_similar("lupta"), std::runtime_error);
}

}  // namespace
}  // namespace orzu
