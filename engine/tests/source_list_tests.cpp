#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/search_engine.h"
#include "engine/tests/engine_fixture.h"

namespace orzu {
namespace {

using engine_testing::Dictionary;

TEST(ListSources, GivesTheSourcesInIdentifierOrderInTheOutputForm) {
  Dictionary dictionary;
  dictionary.add_source(2, "DEXș", "Dicționar explicativ ăîâ");
  dictionary.add_source(1, "DŞ", "Dicţionar şcolar é");
  dictionary.add_source(-4, "", "");
  const struct {
    const char* alphabet;
    const char* form;
    std::vector<SourceInfo> expected;
  } cases[] = {
      {"all",
       "sedila",
       {{-4, "", ""}, {1, "DŞ", "Dicţionar şcolar é"}, {2, "DEXş", "Dicţionar explicativ ăîâ"}}},
      {"all",
       "comma",
       {{-4, "", ""}, {1, "DȘ", "Dicționar școlar é"}, {2, "DEXș", "Dicționar explicativ ăîâ"}}},
      {"ro",
       "comma",
       {{-4, "", ""}, {1, "DȘ", "Dicționar școlar e"}, {2, "DEXș", "Dicționar explicativ ăîâ"}}},
      {"en",
       "sedila",
       {{-4, "", ""}, {1, "DS", "Dictionar scolar e"}, {2, "DEXs", "Dictionar explicativ aia"}}},
      {"fr",
       "Comma",
       {{-4, "", ""}, {1, "DŞ", "Dicţionar şcolar é"}, {2, "DEXş", "Dicţionar explicativ ăîâ"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.alphabet) + " " + c.form);
    SearchOptions options;
    options.alphabet = c.alphabet;
    options.diacritic_form = c.form;
    SearchEngine engine(dictionary.connection(), options);
    EXPECT_EQ(engine.list_sources(), c.expected);
  }
}

TEST(ListSources, EmptyTableGivesNothingAndMissingTableThrows) {
  Dictionary dictionary;
  SearchEngine engine(dictionary.connection(), SearchOptions{});
  EXPECT_TRUE(engine.list_sources().empty());

  test::FixtureDatabase empty(false);
  SearchEngine without_table(empty.connection(), SearchOptions{});
  EXPECT_THROW(without_table.list_sources(), std::runtime_error);
}

}  // namespace
}  // namespace orzu
