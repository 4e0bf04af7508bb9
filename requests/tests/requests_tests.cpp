#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "requests/requests.h"
#include "testing/fixture_database.h"
#include "testing/small_dictionary.h"
#include "text/utf16.h"

namespace orzu {
namespace {

using test::FixtureDatabase;

DatabaseState state_for(const FixtureDatabase& fixture) {
  return DatabaseState([path = fixture.path_utf16()] { return path; });
}

// The text and the outcome of an answer; its items are checked apart.
using Said = std::pair<std::string, Outcome>;
Said said(const Answer& answer) { return {answer.text, answer.outcome}; }

std::vector<Argument> texts(std::initializer_list<const char*> values) {
  std::vector<Argument> arguments;
  for (const char* value : values) arguments.push_back(Argument::text(value));
  return arguments;
}

TEST(SearchOptionsReading, EachPositionFillsItsFieldAndTheEngineCorrectsIt) {
  struct Case {
    std::size_t position;
    Argument argument;
    std::function<void(SearchOptions&)> expected;  // applied to the defaults
  };
  const Case cases[] = {
      {1, Argument::integer(3), [](SearchOptions& o) { o.source_id = 3; }},
      {1, Argument::integer(-3), [](SearchOptions&) {}},
      {2, Argument::text("dictionary"), [](SearchOptions& o) { o.result_order = "dictionary"; }},
      {2, Argument::text("Dictionary"), [](SearchOptions&) {}},
      {3, Argument::text("all"), [](SearchOptions& o) { o.accented_query_match = "all"; }},
      {4, Argument::text("original"), [](SearchOptions& o) { o.plain_query_match = "original"; }},
      {5, Argument::boolean(true), [](SearchOptions& o) { o.similar_fallback = true; }},
      {6, Argument::text("true"), [](SearchOptions& o) { o.search_definitions = true; }},
      {7, Argument::integer(-2), [](SearchOptions& o) { o.missing_words = -2; }},
      {8, Argument::text("en"), [](SearchOptions& o) { o.alphabet = "en"; }},
      {8, Argument::text("EN"), [](SearchOptions&) {}},
      {9, Argument::integer(1), [](SearchOptions& o) { o.truncate_simple = true; }},
      {10, Argument::boolean(true), [](SearchOptions& o) { o.truncate_wildcards = true; }},
      {11, Argument::boolean(true), [](SearchOptions& o) { o.truncate_regex = true; }},
      {12, Argument::boolean(true), [](SearchOptions& o) { o.truncate_similar = true; }},
      {13, Argument::boolean(true), [](SearchOptions& o) { o.truncate_fulltext = true; }},
      {14, Argument::text("60"), [](SearchOptions& o) { o.truncate_length = 60; }},
      {14, Argument::integer(0), [](SearchOptions&) {}},
      {14, Argument::text("lung"), [](SearchOptions&) {}},
      {15, Argument::text("comma"), [](SearchOptions& o) { o.diacritic_form = "comma"; }},
      {16, Argument::text("shortname"), [](SearchOptions& o) { o.source_label = "shortname"; }},
      {17, Argument::text("expanded"), [](SearchOptions& o) { o.abbreviations = "expanded"; }},
      {17, Argument::text(""), [](SearchOptions&) {}},
      {18, Argument::integer(5), [](SearchOptions& o) { o.max_results = 5; }},
      {18, Argument::integer(-1), [](SearchOptions&) {}},
      {19, Argument::integer(5), [](SearchOptions&) {}},  // past the last position
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "position " << c.position);
    std::vector<Argument> arguments(c.position + 1);
    arguments[c.position] = c.argument;
    SearchOptions options = read_search_options(arguments);
    normalize_options(options);
    SearchOptions expected;
    c.expected(expected);
    EXPECT_EQ(options, expected);
  }
}

TEST(SearchOptionsReading, AbsentPositionsAndUnreadableValuesKeepTheDefaults) {
  const std::vector<Argument> arguments = {
      Argument::text("casă"), Argument::absent(),      Argument::other({}), Argument::absent(),
      Argument::absent(),     Argument::text("poate"), Argument::other({})};
  EXPECT_EQ(read_search_options(arguments), SearchOptions());
  EXPECT_EQ(read_search_options({}), SearchOptions());
}

TEST(ComposeAnswer, ItemsAreTextSourceAndABlankLine) {
  const DefinitionResults results = {{"CASĂ s. f. Clădire.", 1, "Dicționar", "ana"},
                                     {"Locuință.", 2, "DEX", ""}};
  EXPECT_EQ(compose_answer(results), "CASĂ s. f. Clădire.\nDicționar\n\nLocuință.\nDEX\n\n");
  EXPECT_EQ(compose_answer({}), "");
  // The same text written into a block of the caller's, sized beforehand.
  for (const DefinitionResults& items : {results, DefinitionResults{}}) {
    std::string block(composed_answer_size(items), '?');
    EXPECT_EQ(compose_answer_into(items, block.data()), block.data() + block.size());
    EXPECT_EQ(block, compose_answer(items));
  }
  EXPECT_EQ(compose_source_list({{1, "DEX", "Dicţionar"}, {-2, "", "x"}}),
            "1, DEX, Dicţionar\n-2, , x\n");
}

// A small dictionary: 'casă' with one definition in one source.
class RequestsOnFixture : public ::testing::Test {
 protected:
  RequestsOnFixture() { test::fill_small_dictionary(fixture_); }

  FixtureDatabase fixture_;
  DatabaseState state_ = state_for(fixture_);
};

TEST_F(RequestsOnFixture, SearchAnswers) {
  const std::string found = "Clădire de locuit.\nDicţionarul explicativ\n\n";
  struct Case {
    std::vector<Argument> arguments;
    std::string expected;
    Outcome outcome;
  };
  std::vector<Argument> definitions = texts({"zzz"});
  definitions.resize(7);
  definitions[6] = Argument::boolean(true);
  const Case cases[] = {
      {texts({"casă"}), found, Outcome::found},
      {texts({"  Casa, masă"}), found, Outcome::found},
      {texts({"cuv:1"}), kWordNotFoundMessage, Outcome::nothing_found},  // the filter keeps 'cuv'
      {texts({"zzz"}), kWordNotFoundMessage, Outcome::nothing_found},
      {definitions, kTextNotFoundMessage, Outcome::nothing_found},
      {texts({".,;"}), kEmptyTextMessage, Outcome::no_text},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.front().text_value());
    const Answer answer = search_request(state_, c.arguments);
    EXPECT_EQ(said(answer), (Said{c.expected, c.outcome}));
    EXPECT_TRUE(answer.sources.empty());
    if (c.outcome != Outcome::found) {
      EXPECT_TRUE(answer.definitions.empty());
    }
  }
}

TEST_F(RequestsOnFixture, AnswersCarryTheItemsTheirTextIsMadeOf) {
  std::vector<Argument> shortname = texts({"casă"});
  shortname.resize(17);
  shortname[16] = Argument::text("shortname");
  const Answer search = search_request(state_, shortname);
  EXPECT_EQ(search.definitions, (DefinitionResults{{"Clădire de locuit.", 1, "DEX", "ana"}}));
  EXPECT_EQ(search.text, compose_answer(search.definitions));

  const Answer list = dictionary_list_request(state_, {});
  EXPECT_EQ(list.sources, (std::vector<SourceInfo>{{1, "DEX", "Dicţionarul explicativ"},
                                                   {2, "MDA", "Mic dicţionar"}}));
  EXPECT_TRUE(list.definitions.empty());
}

// The variants that leave the text to the caller answer as the requests do,
// save the found answer's text, which compose_answer then gives.
TEST_F(RequestsOnFixture, LeavingTheTextChangesNothingElse) {
  std::vector<Argument> in_definitions = texts({"locuit"});
  in_definitions.resize(7);
  in_definitions[6] = Argument::boolean(true);
  const std::vector<Argument> cases[] = {texts({"casă"}), in_definitions, texts({"zzz"}),
                                         texts({".,;"}), texts({"cuv:1"})};
  for (const std::vector<Argument>& arguments : cases) {
    SCOPED_TRACE(arguments.front().text_value());
    const Answer whole = search_request(state_, arguments);
    Answer left = search_request_leaving_text(state_, arguments);
    if (whole.outcome == Outcome::found) {
      EXPECT_EQ(left.text, "");
      left.text = compose_answer(left.definitions);
    }
    EXPECT_EQ(left, whole);
  }
  const Answer raw = unfiltered_search_request_leaving_text(state_, texts({"cuv:1"}));
  EXPECT_EQ(raw.text, "");
  EXPECT_EQ(compose_answer(raw.definitions),
            unfiltered_search_request(state_, texts({"cuv:1"})).text);
}

TEST_F(RequestsOnFixture, UnfilteredSearchReachesTheExplicitForms) {
  EXPECT_EQ(said(unfiltered_search_request(state_, texts({"cuv:1"}))),
            (Said{"Clădire de locuit.\nDicţionarul explicativ\n\n", Outcome::found}));
  EXPECT_EQ(said(unfiltered_search_request(state_, texts({"cuv:2"}))),
            (Said{kWordNotFoundMessage, Outcome::nothing_found}));
  EXPECT_EQ(said(unfiltered_search_request(state_, texts({""}))),
            (Said{kEmptyTextMessage, Outcome::no_text}));
}

TEST_F(RequestsOnFixture, NoTextAnswersWithoutOpeningTheDatabase) {
  const std::vector<Argument> absent = {Argument::absent()};
  const std::vector<Argument> unreadable = {Argument::other({})};
  for (const Arguments arguments : {Arguments(), Arguments(absent), Arguments(unreadable)}) {
    EXPECT_EQ(said(search_request(state_, arguments)), (Said{kEmptyTextMessage, Outcome::no_text}));
  }
  EXPECT_FALSE(state_.open_attempted());
}

TEST_F(RequestsOnFixture, DictionaryList) {
  EXPECT_EQ(said(dictionary_list_request(state_, {})),
            (Said{"1, DEX, Dicţionarul explicativ\n2, MDA, Mic dicţionar\n", Outcome::found}));
  EXPECT_EQ(dictionary_list_request(state_, texts({"en", "comma"})).text,
            "1, DEX, Dictionarul explicativ\n2, MDA, Mic dictionar\n");
  EXPECT_EQ(dictionary_list_request(state_, texts({"fr", "comma"})).text,
            "1, DEX, Dicționarul explicativ\n2, MDA, Mic dicționar\n");
}

TEST(Requests, UnopenableDatabaseAnswersTheStoredMessageToBothMembers) {
  const std::u16string missing = test::unique_temporary_path("missing").u16string();
  DatabaseState state([missing] { return missing; });
  const Said expected("Nu s-a putut deschide baza de date: " + utf16_to_utf8(missing),
                      Outcome::database_unavailable);
  for (int attempt = 0; attempt < 2; ++attempt) {
    EXPECT_EQ(said(search_request(state, texts({".,;"}))), expected);
    EXPECT_EQ(said(dictionary_list_request(state, {})), expected);
  }
}

TEST(Requests, StatementFailuresLeaveTheRequest) {
  FixtureDatabase without_tables(false);
  DatabaseState state = state_for(without_tables);
  const auto expect_prepare_failure = [](const std::function<void()>& request) {
    try {
      request();
      ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& error) {
      EXPECT_EQ(std::string(error.what()).rfind("sqlite3_prepare_v2 failed: ", 0), 0u);
    }
  };
  expect_prepare_failure([&] { dictionary_list_request(state, {}); });
  expect_prepare_failure([&] { search_request(state, texts({"casă"})); });
}

}  // namespace
}  // namespace orzu
