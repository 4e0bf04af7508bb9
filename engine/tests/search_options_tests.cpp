#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "engine/search_engine.h"
#include "engine/search_options.h"

namespace orzu {
namespace {

struct OptionCase {
  const char* name;
  std::function<void(SearchOptions&)> set;
  std::function<void(SearchOptions&)> expect;  // applied to a default record
};

TEST(NormalizeOptions, BringsEveryFieldToAnAcceptedValue) {
  const OptionCase cases[] = {
      {"order in other case", [](SearchOptions& o) { o.result_order = "Exact_Match"; },
       [](SearchOptions&) {}},
      {"order with a trailing blank", [](SearchOptions& o) { o.result_order = "dictionary "; },
       [](SearchOptions&) {}},
      {"dictionary order stays", [](SearchOptions& o) { o.result_order = "dictionary"; },
       [](SearchOptions& o) { o.result_order = "dictionary"; }},
      {"accented all and plain original stay",
       [](SearchOptions& o) {
         o.accented_query_match = "all";
         o.plain_query_match = "original";
       },
       [](SearchOptions& o) {
         o.accented_query_match = "all";
         o.plain_query_match = "original";
       }},
      {"unknown match modes",
       [](SearchOptions& o) {
         o.accented_query_match = "any";
         o.plain_query_match = "";
       },
       [](SearchOptions&) {}},
      {"truncate_length 0", [](SearchOptions& o) { o.truncate_length = 0; }, [](SearchOptions&) {}},
      {"truncate_length -5", [](SearchOptions& o) { o.truncate_length = -5; },
       [](SearchOptions&) {}},
      {"truncate_length 1 stays", [](SearchOptions& o) { o.truncate_length = 1; },
       [](SearchOptions& o) { o.truncate_length = 1; }},
      {"negative source_id", [](SearchOptions& o) { o.source_id = -3; }, [](SearchOptions&) {}},
      {"negative max_results", [](SearchOptions& o) { o.max_results = -1; }, [](SearchOptions&) {}},
      {"missing_words -2 stays", [](SearchOptions& o) { o.missing_words = -2; },
       [](SearchOptions& o) { o.missing_words = -2; }},
      {"alphabet EN", [](SearchOptions& o) { o.alphabet = "EN"; }, [](SearchOptions&) {}},
      {"alphabet ro stays", [](SearchOptions& o) { o.alphabet = "ro"; },
       [](SearchOptions& o) { o.alphabet = "ro"; }},
      {"empty abbreviations", [](SearchOptions& o) { o.abbreviations = ""; },
       [](SearchOptions&) {}},
      {"expanded abbreviations stay", [](SearchOptions& o) { o.abbreviations = "expanded"; },
       [](SearchOptions& o) { o.abbreviations = "expanded"; }},
      {"shortname stays", [](SearchOptions& o) { o.source_label = "shortname"; },
       [](SearchOptions& o) { o.source_label = "shortname"; }},
      {"unknown label", [](SearchOptions& o) { o.source_label = "Name"; }, [](SearchOptions&) {}},
      {"comma stays", [](SearchOptions& o) { o.diacritic_form = "comma"; },
       [](SearchOptions& o) { o.diacritic_form = "comma"; }},
      {"unknown form", [](SearchOptions& o) { o.diacritic_form = "cedilla"; },
       [](SearchOptions&) {}},
      {"booleans stay",
       [](SearchOptions& o) {
         o.similar_fallback = true;
         o.truncate_regex = true;
       },
       [](SearchOptions& o) {
         o.similar_fallback = true;
         o.truncate_regex = true;
       }},
  };
  for (const OptionCase& c : cases) {
    SCOPED_TRACE(c.name);
    SearchOptions options;
    c.set(options);
    normalize_options(options);
    SearchOptions expected;
    c.expect(expected);
    EXPECT_EQ(options, expected);
  }
}

TEST(SearchEngineSetup, NormalizesItsOwnCopyWithoutTouchingTheDatabase) {
  SearchOptions options;
  options.alphabet = "fr";
  options.max_results = -4;
  // No connection at all: construction must not use it.
  SearchEngine engine(nullptr, options);
  EXPECT_EQ(engine.options().alphabet, "all");
  EXPECT_EQ(engine.options().max_results, 0);
  EXPECT_EQ(options.alphabet, "fr");
  EXPECT_EQ(options.max_results, -4);
  EXPECT_FALSE(engine.simple_search() || engine.regex_search() || engine.wildcard_search() ||
               engine.fulltext_search());
}

// The table is what the argument readers and the command go by: it must
// name every field once, in record order, each with its own kind, and every
// word field's default must be among its words.
TEST(SearchOptionFields, DescribeTheRecordInOrder) {
  const std::string_view names[] = {
      "source_id",         "result_order",       "accented_query_match", "plain_query_match",
      "similar_fallback",  "search_definitions", "missing_words",        "alphabet",
      "truncate_simple",   "truncate_wildcards", "truncate_regex",       "truncate_similar",
      "truncate_fulltext", "truncate_length",    "diacritic_form",       "source_label",
      "abbreviations",     "max_results"};
  ASSERT_EQ(std::size(names), kSearchOptionFields.size());
  const SearchOptions defaults;
  for (std::size_t k = 0; k < kSearchOptionFields.size(); ++k) {
    const SearchOptionField& field = kSearchOptionFields[k];
    SCOPED_TRACE(std::string(field.name));
    EXPECT_EQ(field.name, names[k]);
    EXPECT_EQ(search_option_field(field.name), &field);
    if (const auto* word = std::get_if<std::string SearchOptions::*>(&field.member)) {
      EXPECT_NE(
          std::find(field.accepted_words.begin(), field.accepted_words.end(), defaults.*(*word)),
          field.accepted_words.end());
    } else {
      EXPECT_TRUE(field.accepted_words.empty());
    }
  }
  EXPECT_EQ(search_option_field("Source_id"), nullptr);
}

}  // namespace
}  // namespace orzu
