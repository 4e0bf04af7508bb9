#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <velmoraorzu/velmoraorzu.h>
#include "engine/search_options.h"
#include "front/tests/front_fixture.h"
#include "front/velmoraorzu_raw.h"

namespace orzu {
namespace {

using front_testing::DatabasePathVariable;
using test::FixtureDatabase;

velmoraorzu_argument text(const char* value) { return {VELMORAORZU_ARGUMENT_TEXT, 0, 0, value, 0}; }
velmoraorzu_argument text_with_length(std::string_view value) {
  return {VELMORAORZU_ARGUMENT_TEXT_WITH_LENGTH, 0, 0, value.data(), value.size()};
}
velmoraorzu_argument int32(int32_t value) {
  return {VELMORAORZU_ARGUMENT_INT32, value, 0, nullptr, 0};
}
velmoraorzu_argument boolean(bool value) {
  return {VELMORAORZU_ARGUMENT_BOOL, 0, value ? 1 : 0, nullptr, 0};
}
velmoraorzu_argument absent() { return {VELMORAORZU_ARGUMENT_ABSENT, 0, 0, nullptr, 0}; }

// One object for a test, released at its end.
class Object {
 public:
  Object() : object_(velmoraorzu_create()) {}
  explicit Object(const char* database_path)
      : object_(velmoraorzu_create_with_database(database_path)) {}
  ~Object() { velmoraorzu_release(object_); }
  velmoraorzu_object* get() const { return object_; }

 private:
  velmoraorzu_object* object_;
};

// An answer object for a test, freed at its end.
using AnswerObject = std::unique_ptr<velmoraorzu_answer, decltype(&velmoraorzu_answer_free)>;

struct Call {
  velmoraorzu_status status;
  AnswerObject answer{nullptr, &velmoraorzu_answer_free};
};

// velmoraorzu_call, checking that *answer is set on every status.
Call call(velmoraorzu_object* object, int32_t dispid, std::vector<velmoraorzu_argument> args,
          velmoraorzu_exception_info* exception = nullptr) {
  static char unset_marker;
  auto* const unset = reinterpret_cast<velmoraorzu_answer*>(&unset_marker);
  velmoraorzu_answer* answer = unset;
  const velmoraorzu_status status = velmoraorzu_call(
      object, dispid, args.data(), static_cast<uint32_t>(args.size()), &answer, exception);
  if (answer == unset) {
    ADD_FAILURE() << "*answer was not set";
    answer = nullptr;
  }
  EXPECT_EQ(answer != nullptr, status == VELMORAORZU_S_OK);
  return {status, AnswerObject(answer, &velmoraorzu_answer_free)};
}

std::string answer_text(const velmoraorzu_answer* answer) {
  size_t length = 99;
  const char* text = velmoraorzu_answer_text(answer, &length);
  EXPECT_EQ(std::strlen(text), length);  // no NUL inside the answers of these tests
  return std::string(text, length);
}

std::string item_text(const velmoraorzu_answer* answer, size_t index, int32_t field) {
  size_t length = 99;
  const char* text = velmoraorzu_answer_item_text(answer, index, field, &length);
  if (text == nullptr) {
    EXPECT_EQ(length, 0u);
    return "<none>";
  }
  return std::string(text, length);
}

std::optional<int32_t> item_number(const velmoraorzu_answer* answer, size_t index, int32_t field) {
  int32_t value = 99;
  if (velmoraorzu_answer_item_number(answer, index, field, &value) == 0) {
    EXPECT_EQ(value, 99);
    return std::nullopt;
  }
  return value;
}

struct Outcome {
  velmoraorzu_status status;
  std::string answer;  // "<unwritten>" when the call did not write it
};

Outcome invoke(velmoraorzu_object* object, int32_t dispid, std::vector<velmoraorzu_argument> args,
               uint16_t flags = VELMORAORZU_DISPATCH_METHOD) {
  char* answer = nullptr;
  size_t length = 0;
  const velmoraorzu_status status =
      velmoraorzu_invoke(object, dispid, flags, args.data(), static_cast<uint32_t>(args.size()),
                         &answer, &length, nullptr);
  if (answer == nullptr) return {status, "<unwritten>"};
  std::string text(answer, length);
  velmoraorzu_free_text(answer);
  return {status, text};
}

TEST(CInterface, ReferenceCounts) {
  velmoraorzu_object* object = velmoraorzu_create();
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(velmoraorzu_add_ref(object), 2u);
  EXPECT_EQ(velmoraorzu_release(object), 1u);
  EXPECT_EQ(velmoraorzu_release(object), 0u);  // destroyed, database never opened
  EXPECT_EQ(velmoraorzu_add_ref(nullptr), 0u);
  EXPECT_EQ(velmoraorzu_release(nullptr), 0u);
}

TEST(CInterface, NamesAreFoundWithoutRegardToCase) {
  struct Case {
    std::vector<const char*> names;
    velmoraorzu_status status;
    std::vector<int32_t> dispids;  // every entry, starting from 99
  };
  const Case cases[] = {
      {{"search"}, VELMORAORZU_S_OK, {0}},
      {{"SEARCH"}, VELMORAORZU_S_OK, {0}},
      {{"Get_Dictionaries"}, VELMORAORZU_S_OK, {1}},
      {{"search", "text"}, VELMORAORZU_DISP_E_UNKNOWNNAME, {0, -1}},
      {{"get_dictionaries", "a", "b"}, VELMORAORZU_DISP_E_UNKNOWNNAME, {1, -1, -1}},
      {{"find", "text"}, VELMORAORZU_DISP_E_UNKNOWNNAME, {-1, 99}},
      {{"searc"}, VELMORAORZU_DISP_E_UNKNOWNNAME, {-1}},
      {{"search "}, VELMORAORZU_DISP_E_UNKNOWNNAME, {-1}},
      {{nullptr}, VELMORAORZU_DISP_E_UNKNOWNNAME, {-1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.names));
    std::vector<int32_t> dispids(c.names.size(), 99);
    EXPECT_EQ(velmoraorzu_get_ids_of_names(nullptr, c.names.data(),
                                           static_cast<uint32_t>(c.names.size()), dispids.data()),
              c.status);
    EXPECT_EQ(dispids, c.dispids);
  }
  const char* name = "search";
  int32_t dispid = 99;
  EXPECT_EQ(velmoraorzu_get_ids_of_names(nullptr, nullptr, 1, &dispid), VELMORAORZU_E_INVALIDARG);
  EXPECT_EQ(velmoraorzu_get_ids_of_names(nullptr, &name, 1, nullptr), VELMORAORZU_E_INVALIDARG);
  EXPECT_EQ(velmoraorzu_get_ids_of_names(nullptr, &name, 0, &dispid), VELMORAORZU_E_INVALIDARG);
  EXPECT_EQ(dispid, 99);
}

TEST(CInterface, InvokeStatuses) {
  FixtureDatabase fixture;
  front_testing::fill_small_dictionary(fixture);
  const DatabasePathVariable variable(fixture.path_utf8());
  const Object object;
  struct Case {
    const char* name;
    int32_t dispid;
    uint16_t flags;
    Outcome expected;
  };
  const Case cases[] = {
      {"method",
       1,
       VELMORAORZU_DISPATCH_METHOD,
       {VELMORAORZU_S_OK, front_testing::kDictionaryList}},
      {"property get",
       1,
       VELMORAORZU_DISPATCH_PROPERTYGET,
       {VELMORAORZU_S_OK, front_testing::kDictionaryList}},
      {"both", 1, 3, {VELMORAORZU_S_OK, front_testing::kDictionaryList}},
      {"property put",
       1,
       VELMORAORZU_DISPATCH_PROPERTYPUT,
       {VELMORAORZU_DISP_E_MEMBERNOTFOUND, "<unwritten>"}},
      {"no flags", 0, 0, {VELMORAORZU_DISP_E_MEMBERNOTFOUND, "<unwritten>"}},
      {"dispid 2",
       2,
       VELMORAORZU_DISPATCH_METHOD,
       {VELMORAORZU_DISP_E_MEMBERNOTFOUND, "<unwritten>"}},
      {"dispid -1",
       -1,
       VELMORAORZU_DISPATCH_METHOD,
       {VELMORAORZU_DISP_E_MEMBERNOTFOUND, "<unwritten>"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome outcome = invoke(object.get(), c.dispid, {}, c.flags);
    EXPECT_EQ(outcome.status, c.expected.status);
    EXPECT_EQ(outcome.answer, c.expected.answer);
  }
  EXPECT_EQ(invoke(nullptr, 0, {text("casă")}).status, VELMORAORZU_E_POINTER);
  EXPECT_EQ(velmoraorzu_invoke(object.get(), 0, VELMORAORZU_DISPATCH_METHOD, nullptr, 1, nullptr,
                               nullptr, nullptr),
            VELMORAORZU_E_INVALIDARG);
  // No place for the answer: the member still runs.
  EXPECT_EQ(velmoraorzu_invoke(object.get(), 0, VELMORAORZU_DISPATCH_METHOD, nullptr, 0, nullptr,
                               nullptr, nullptr),
            VELMORAORZU_S_OK);
}

TEST(CInterface, ArgumentsOfEveryKindReachTheirPositions) {
  FixtureDatabase fixture;
  front_testing::fill_small_dictionary(fixture);
  const DatabasePathVariable variable(fixture.path_utf8());
  const Object object;
  using Args = std::vector<velmoraorzu_argument>;
  const velmoraorzu_argument unknown_kind = {42, 0, 0, nullptr, 0};
  struct Case {
    const char* name;
    Args arguments;
    std::string expected;
  };
  const Case cases[] = {
      {"text only", {text("Casă")}, front_testing::kCasaAnswer},
      {"absent options", {text("casă"), absent(), absent()}, front_testing::kCasaAnswer},
      {"other source", {text("casă"), int32(2)}, "Cuvântul căutat nu a fost găsit."},
      {"source as text", {text("casă"), text("2")}, "Cuvântul căutat nu a fost găsit."},
      {"unreadable source", {text("casă"), text("doi")}, front_testing::kCasaAnswer},
      {"unknown kind", {text("casă"), unknown_kind}, front_testing::kCasaAnswer},
      {"null text",
       {velmoraorzu_argument{VELMORAORZU_ARGUMENT_TEXT, 0, 0, nullptr, 0}},
       "Eroare: Nu a fost specificat nici un text"},
      {"null text with a length",
       {velmoraorzu_argument{VELMORAORZU_ARGUMENT_TEXT_WITH_LENGTH, 0, 0, nullptr, 5}},
       "Eroare: Nu a fost specificat nici un text"},
      // A NUL ends a NUL-terminated text; with a length it is one more byte
      // that is no letter, which the input filter passes over.
      {"NUL first", {text("\0casă")}, "Eroare: Nu a fost specificat nici un text"},
      {"NUL first, with a length",
       {text_with_length(std::string_view("\0casă", 6))},
       front_testing::kCasaAnswer},
      {"NUL inside, with a length",
       {text_with_length(std::string_view("casă\0zzz", 9))},
       front_testing::kCasaAnswer},
      {"source as text with a length",
       {text("casă"), text_with_length("2")},
       "Cuvântul căutat nu a fost găsit."},
      {"no arguments", {}, "Eroare: Nu a fost specificat nici un text"},
      {"number as text", {int32(12)}, "Cuvântul căutat nu a fost găsit."},
      {"definitions as bool",
       {text("zzz"), absent(), absent(), absent(), absent(), absent(), boolean(true)},
       "Textul căutat nu a fost găsit în corpul definiţiilor."},
      {"definitions as text",
       {text("zzz"), absent(), absent(), absent(), absent(), absent(), text("true")},
       "Textul căutat nu a fost găsit în corpul definiţiilor."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome outcome = invoke(object.get(), VELMORAORZU_DISPID_SEARCH, c.arguments);
    EXPECT_EQ(outcome.status, VELMORAORZU_S_OK);
    EXPECT_EQ(outcome.answer, c.expected);
    // The answer object holds the same text.
    const Call called = call(object.get(), VELMORAORZU_DISPID_SEARCH, c.arguments);
    ASSERT_EQ(called.status, VELMORAORZU_S_OK);
    EXPECT_EQ(answer_text(called.answer.get()), c.expected);
  }
  EXPECT_EQ(invoke(object.get(), 1, {text("en"), text("comma")}).answer,
            "1, DEX, Dictionarul explicativ\n2, MDA, Mic dictionar\n");
}

TEST(CInterface, RawSearchSkipsTheInputFilter) {
  FixtureDatabase fixture;
  front_testing::fill_small_dictionary(fixture);
  const DatabasePathVariable variable(fixture.path_utf8());
  const Object object;
  const velmoraorzu_argument arguments[] = {text("cuv:1")};
  char* answer = nullptr;
  size_t length = 0;
  ASSERT_EQ(velmoraorzu_search_raw(object.get(), arguments, 1, &answer, &length, nullptr),
            VELMORAORZU_S_OK);
  EXPECT_EQ(std::string(answer, length), front_testing::kCasaAnswer);
  velmoraorzu_free_text(answer);
  EXPECT_EQ(invoke(object.get(), 0, {text("cuv:1")}).answer, "Cuvântul căutat nu a fost găsit.");
  EXPECT_EQ(velmoraorzu_search_raw(nullptr, arguments, 1, nullptr, nullptr, nullptr),
            VELMORAORZU_E_POINTER);
}

// Issue 11, faults 1 and 2, through the unfiltered entry: a pattern whose
// back-reference makes every split of a form worth trying is abandoned when
// its budget is spent (it ran for minutes before), and a count of twenty
// digits is refused (std::regex overflowed on it). Both answer "not found";
// that the test ends is the point.
TEST(CInterface, RawSearchEndsForHostilePatterns) {
  FixtureDatabase fixture;
  front_testing::fill_small_dictionary(fixture);
  fixture.exec("insert into lexem values (2, 'zzzzzzzzzzzz', 'zzzzzzzzzzzz', 'zzzzzzzzzzzz');");
  const DatabasePathVariable variable(fixture.path_utf8());
  const Object object;
  for (const char* pattern : {"/^(.*)*(.*)*(.*)*x\\1/", "/a{99999999999999999999/"}) {
    SCOPED_TRACE(pattern);
    const velmoraorzu_argument arguments[] = {text(pattern)};
    char* answer = nullptr;
    size_t length = 0;
    ASSERT_EQ(velmoraorzu_search_raw(object.get(), arguments, 1, &answer, &length, nullptr),
              VELMORAORZU_S_OK);
    EXPECT_EQ(std::string(answer, length), "Cuvântul căutat nu a fost găsit.");
    velmoraorzu_free_text(answer);
  }
}

TEST(CInterface, InternalFailureGivesTheFixedException) {
  FixtureDatabase without_tables(false);
  const DatabasePathVariable variable(without_tables.path_utf8());
  const Object object;
  velmoraorzu_exception_info exception;
  exception.wcode = 7;
  char* answer = nullptr;
  EXPECT_EQ(velmoraorzu_invoke(object.get(), 1, VELMORAORZU_DISPATCH_METHOD, nullptr, 0, &answer,
                               nullptr, &exception),
            VELMORAORZU_DISP_E_EXCEPTION);
  EXPECT_EQ(answer, nullptr);
  EXPECT_EQ(exception.wcode, 0);
  EXPECT_EQ(exception.scode, VELMORAORZU_E_FAIL);
  EXPECT_STREQ(exception.source, "Velmora.ORZU");
  EXPECT_STREQ(exception.description, "Eroare interna in Velmora.ORZU.");
  // Without a place for the details the status is the same.
  EXPECT_EQ(invoke(object.get(), 0, {text("casă")}).status, VELMORAORZU_DISP_E_EXCEPTION);
}

TEST(CInterface, DatabaseLocation) {
  const std::string beside_library = std::string(ORZU_LIBRARY_DIRECTORY) + "/orzu";
  const std::filesystem::path missing = test::unique_temporary_path("missing");
  const std::string open_error = "Nu s-a putut deschide baza de date: ";
  {
    const DatabasePathVariable variable(missing.string());
    const Object object;
    EXPECT_EQ(invoke(object.get(), 1, {}).answer, open_error + missing.string());
    // The file appears: this object keeps its answer, a new one opens it.
    FixtureDatabase fixture;
    front_testing::fill_small_dictionary(fixture);
    std::filesystem::copy_file(fixture.path(), missing);
    EXPECT_EQ(invoke(object.get(), 0, {text("casă")}).answer, open_error + missing.string());
    const Object fresh;
    EXPECT_EQ(invoke(fresh.get(), 0, {text("casă")}).answer, front_testing::kCasaAnswer);
    std::filesystem::remove(missing);
  }
  // Unset or empty: the file "orzu" beside the library (which a build may
  // have put there).
  for (const std::optional<std::string>& value :
       {std::optional<std::string>(), std::optional<std::string>("")}) {
    const DatabasePathVariable variable(value);
    const Object object;
    const std::string answer = invoke(object.get(), 1, {}).answer;
    if (std::filesystem::exists(beside_library)) {
      EXPECT_NE(answer.rfind(open_error, 0), 0u) << answer;
    } else {
      EXPECT_EQ(answer, open_error + beside_library);
    }
  }
}

TEST(CInterface, CallsSayWhatHappenedAndGiveTheItems) {
  FixtureDatabase fixture;
  front_testing::fill_small_dictionary(fixture);
  const Object object(fixture.path_utf8().c_str());
  using Args = std::vector<velmoraorzu_argument>;
  Args shortname(17, absent());
  shortname[0] = text("casă");
  shortname[16] = text("shortname");
  Args definitions(7, absent());
  definitions[0] = text("zzz");
  definitions[6] = boolean(true);
  struct Case {
    const char* name;
    int32_t dispid;
    Args arguments;
    int32_t outcome;
    std::vector<std::vector<std::string>> items;  // text fields in field order
  };
  const Case cases[] = {
      {"found",
       0,
       {text("casă")},
       VELMORAORZU_OUTCOME_FOUND,
       {{"Clădire de locuit.", "Dicţionarul explicativ", "ana"}}},
      {"found, short names",
       0,
       shortname,
       VELMORAORZU_OUTCOME_FOUND,
       {{"Clădire de locuit.", "DEX", "ana"}}},
      {"not found", 0, {text("zzz")}, VELMORAORZU_OUTCOME_NOTHING_FOUND, {}},
      {"not found inside definitions", 0, definitions, VELMORAORZU_OUTCOME_NOTHING_FOUND, {}},
      {"no text", 0, {text(".,;")}, VELMORAORZU_OUTCOME_NO_TEXT, {}},
      {"no arguments", 0, {}, VELMORAORZU_OUTCOME_NO_TEXT, {}},
      {"dictionaries",
       1,
       {},
       VELMORAORZU_OUTCOME_FOUND,
       {{"DEX", "Dicţionarul explicativ"}, {"MDA", "Mic dicţionar"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Call called = call(object.get(), c.dispid, c.arguments);
    ASSERT_EQ(called.status, VELMORAORZU_S_OK);
    const velmoraorzu_answer* answer = called.answer.get();
    EXPECT_EQ(velmoraorzu_answer_outcome(answer), c.outcome);
    EXPECT_EQ(answer_text(answer), invoke(object.get(), c.dispid, c.arguments).answer);
    ASSERT_EQ(velmoraorzu_answer_item_count(answer), c.items.size());
    for (size_t i = 0; i < c.items.size(); ++i) {
      std::vector<std::string> fields;
      if (c.dispid == VELMORAORZU_DISPID_SEARCH) {
        EXPECT_EQ(item_number(answer, i, VELMORAORZU_ITEM_SOURCE_ID), 1);
        fields = {item_text(answer, i, VELMORAORZU_ITEM_TEXT),
                  item_text(answer, i, VELMORAORZU_ITEM_SOURCE_NAME),
                  item_text(answer, i, VELMORAORZU_ITEM_USER)};
      } else {
        EXPECT_EQ(item_number(answer, i, VELMORAORZU_ITEM_DICTIONARY_ID),
                  static_cast<int32_t>(i + 1));
        fields = {item_text(answer, i, VELMORAORZU_ITEM_DICTIONARY_SHORT_NAME),
                  item_text(answer, i, VELMORAORZU_ITEM_DICTIONARY_NAME)};
      }
      EXPECT_EQ(fields, c.items[i]);
    }
  }
  const Object missing(test::unique_temporary_path("missing").string().c_str());
  for (int32_t dispid : {0, 1}) {
    const Call called = call(missing.get(), dispid, {text("casă")});
    EXPECT_EQ(velmoraorzu_answer_outcome(called.answer.get()),
              VELMORAORZU_OUTCOME_DATABASE_UNAVAILABLE);
    EXPECT_EQ(velmoraorzu_answer_item_count(called.answer.get()), 0u);
  }
}

TEST(CInterface, AnswerReadersRefuseWhatIsNotThere) {
  FixtureDatabase fixture;
  front_testing::fill_small_dictionary(fixture);
  const Object object(fixture.path_utf8().c_str());
  const Call search = call(object.get(), 0, {text("casă")});
  const Call list = call(object.get(), 1, {});
  const velmoraorzu_answer* definition = search.answer.get();
  const velmoraorzu_answer* dictionaries = list.answer.get();
  // A field of the other kind of item, a number asked as a text, an
  // unknown field, an index past the end, a NULL answer.
  EXPECT_EQ(item_text(definition, 0, VELMORAORZU_ITEM_DICTIONARY_NAME), "<none>");
  EXPECT_EQ(item_text(definition, 0, VELMORAORZU_ITEM_SOURCE_ID), "<none>");
  EXPECT_EQ(item_text(definition, 0, 99), "<none>");
  EXPECT_EQ(item_text(definition, 1, VELMORAORZU_ITEM_TEXT), "<none>");
  EXPECT_EQ(item_text(dictionaries, 0, VELMORAORZU_ITEM_TEXT), "<none>");
  EXPECT_EQ(item_text(dictionaries, 2, VELMORAORZU_ITEM_DICTIONARY_NAME), "<none>");
  EXPECT_EQ(item_text(nullptr, 0, VELMORAORZU_ITEM_TEXT), "<none>");
  EXPECT_EQ(item_number(definition, 0, VELMORAORZU_ITEM_DICTIONARY_ID), std::nullopt);
  EXPECT_EQ(item_number(definition, 0, VELMORAORZU_ITEM_TEXT), std::nullopt);
  EXPECT_EQ(item_number(definition, 1, VELMORAORZU_ITEM_SOURCE_ID), std::nullopt);
  EXPECT_EQ(item_number(dictionaries, 0, VELMORAORZU_ITEM_SOURCE_ID), std::nullopt);
  EXPECT_EQ(item_number(nullptr, 0, VELMORAORZU_ITEM_SOURCE_ID), std::nullopt);
  size_t length = 99;
  EXPECT_EQ(velmoraorzu_answer_text(nullptr, &length), nullptr);
  EXPECT_EQ(length, 0u);
  EXPECT_EQ(velmoraorzu_answer_outcome(nullptr), -1);
  EXPECT_EQ(velmoraorzu_answer_item_count(nullptr), 0u);
  // Lengths are optional; texts are NUL-terminated.
  EXPECT_STREQ(velmoraorzu_answer_text(definition, nullptr), front_testing::kCasaAnswer);
  EXPECT_STREQ(velmoraorzu_answer_item_text(definition, 0, VELMORAORZU_ITEM_USER, nullptr), "ana");
  EXPECT_EQ(velmoraorzu_answer_item_number(definition, 0, VELMORAORZU_ITEM_SOURCE_ID, nullptr), 1);
  velmoraorzu_answer_free(nullptr);
}

TEST(CInterface, CallStatuses) {
  FixtureDatabase fixture;
  front_testing::fill_small_dictionary(fixture);
  const Object object(fixture.path_utf8().c_str());
  EXPECT_EQ(call(nullptr, 0, {text("casă")}).status, VELMORAORZU_E_POINTER);
  EXPECT_EQ(velmoraorzu_call(object.get(), 0, nullptr, 0, nullptr, nullptr), VELMORAORZU_E_POINTER);
  EXPECT_EQ(call(object.get(), 2, {}).status, VELMORAORZU_DISP_E_MEMBERNOTFOUND);
  EXPECT_EQ(call(object.get(), -1, {}).status, VELMORAORZU_DISP_E_MEMBERNOTFOUND);
  velmoraorzu_answer* answer = nullptr;
  EXPECT_EQ(velmoraorzu_call(object.get(), 0, nullptr, 1, &answer, nullptr),
            VELMORAORZU_E_INVALIDARG);
  EXPECT_EQ(answer, nullptr);

  FixtureDatabase without_tables(false);
  const Object failing(without_tables.path_utf8().c_str());
  velmoraorzu_exception_info exception{};
  EXPECT_EQ(call(failing.get(), 1, {}, &exception).status, VELMORAORZU_DISP_E_EXCEPTION);
  EXPECT_EQ(exception.scode, VELMORAORZU_E_FAIL);
  EXPECT_STREQ(exception.description, "Eroare interna in Velmora.ORZU.");
}

// velmoraorzu_call and velmoraorzu_invoke (and the raw entries, whose
// member is always found) check the object, then the member, then the
// arguments: every combination of bad ones gives the same status through
// each, the first bad one in that order.
TEST(CInterface, CallAndInvokeCheckObjectMemberAndArgumentsInOneOrder) {
  FixtureDatabase fixture;
  front_testing::fill_small_dictionary(fixture);
  const Object good_object(fixture.path_utf8().c_str());
  const velmoraorzu_argument word[] = {text("casă")};
  for (const bool object_given : {true, false}) {
    for (const bool member_known : {true, false}) {
      for (const bool arguments_given : {true, false}) {
        SCOPED_TRACE(std::string(object_given ? "object" : "no object") +
                     (member_known ? ", member 0" : ", member 2") +
                     (arguments_given ? ", arguments" : ", NULL arguments with a count"));
        velmoraorzu_object* const object = object_given ? good_object.get() : nullptr;
        const int32_t dispid = member_known ? 0 : 2;
        const velmoraorzu_argument* const arguments = arguments_given ? word : nullptr;
        const velmoraorzu_status expected = !object_given      ? VELMORAORZU_E_POINTER
                                            : !member_known    ? VELMORAORZU_DISP_E_MEMBERNOTFOUND
                                            : !arguments_given ? VELMORAORZU_E_INVALIDARG
                                                               : VELMORAORZU_S_OK;
        velmoraorzu_answer* answer = nullptr;
        EXPECT_EQ(velmoraorzu_call(object, dispid, arguments, 1, &answer, nullptr), expected);
        velmoraorzu_answer_free(answer);
        char* text_answer = nullptr;
        EXPECT_EQ(velmoraorzu_invoke(object, dispid, VELMORAORZU_DISPATCH_METHOD, arguments, 1,
                                     &text_answer, nullptr, nullptr),
                  expected);
        velmoraorzu_free_text(text_answer);
        // A missing answer pointer is the caller's mistake for velmoraorzu_call
        // only, checked with the object.
        EXPECT_EQ(velmoraorzu_call(object, dispid, arguments, 1, nullptr, nullptr),
                  VELMORAORZU_E_POINTER);
        if (!member_known) continue;
        answer = nullptr;
        EXPECT_EQ(velmoraorzu_call_search_raw(object, arguments, 1, &answer, nullptr), expected);
        velmoraorzu_answer_free(answer);
        text_answer = nullptr;
        EXPECT_EQ(velmoraorzu_search_raw(object, arguments, 1, &text_answer, nullptr, nullptr),
                  expected);
        velmoraorzu_free_text(text_answer);
      }
    }
  }
}

TEST(CInterface, RawCallSkipsTheInputFilter) {
  FixtureDatabase fixture;
  front_testing::fill_small_dictionary(fixture);
  const Object object(fixture.path_utf8().c_str());
  const velmoraorzu_argument arguments[] = {text("cuv:1")};
  velmoraorzu_answer* answer = nullptr;
  ASSERT_EQ(velmoraorzu_call_search_raw(object.get(), arguments, 1, &answer, nullptr),
            VELMORAORZU_S_OK);
  EXPECT_EQ(velmoraorzu_answer_outcome(answer), VELMORAORZU_OUTCOME_FOUND);
  EXPECT_EQ(answer_text(answer), front_testing::kCasaAnswer);
  velmoraorzu_answer_free(answer);
  EXPECT_EQ(velmoraorzu_call_search_raw(nullptr, arguments, 1, &answer, nullptr),
            VELMORAORZU_E_POINTER);
  EXPECT_EQ(answer, nullptr);
}

TEST(CInterface, AnObjectOnANamedFileReadsNoEnvironment) {
  FixtureDatabase fixture;
  front_testing::fill_small_dictionary(fixture);
  const std::string missing = test::unique_temporary_path("missing").string();
  const std::string open_error = "Nu s-a putut deschide baza de date: ";
  const DatabasePathVariable variable(missing);
  struct Case {
    const char* name;
    const char* path;
    std::string expected;
  };
  const std::string fixture_path = fixture.path_utf8();
  const Case cases[] = {
      {"named file", fixture_path.c_str(), front_testing::kDictionaryList},
      {"NULL: the variable", nullptr, open_error + missing},
      {"missing", "/nowhere/orzu", open_error + "/nowhere/orzu"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Object object(c.path);
    ASSERT_NE(object.get(), nullptr);
    EXPECT_EQ(invoke(object.get(), 1, {}).answer, c.expected);
  }
}

TEST(CInterface, VersionIsTheProjectsVersion) {
  EXPECT_STREQ(velmoraorzu_version(), ORZU_PROJECT_VERSION);
}

// The header's macros, written by the build, name the same version.
TEST(CInterface, HeaderVersionMacrosAreTheProjectsVersion) {
  EXPECT_STREQ(VELMORAORZU_VERSION, ORZU_PROJECT_VERSION);
  EXPECT_EQ(std::to_string(VELMORAORZU_VERSION_MAJOR) + "." +
                std::to_string(VELMORAORZU_VERSION_MINOR) + "." +
                std::to_string(VELMORAORZU_VERSION_PATCH),
            ORZU_PROJECT_VERSION);
  EXPECT_EQ(VELMORAORZU_VERSION_NUMBER / 1000000, VELMORAORZU_VERSION_MAJOR);
  EXPECT_EQ(VELMORAORZU_VERSION_NUMBER / 1000 % 1000, VELMORAORZU_VERSION_MINOR);
  EXPECT_EQ(VELMORAORZU_VERSION_NUMBER % 1000, VELMORAORZU_VERSION_PATCH);
}

// The table a host reads is the one the members use, for both members.
TEST(CInterface, OptionTableIsTheMembersOwn) {
  ASSERT_EQ(velmoraorzu_option_count(0), kSearchOptionFields.size());
  const SearchOptions defaults;
  for (uint32_t i = 0; i < kSearchOptionFields.size(); ++i) {
    const SearchOptionField& field = kSearchOptionFields[i];
    SCOPED_TRACE(field.name);
    EXPECT_EQ(velmoraorzu_option_name(0, i), field.name);
    EXPECT_EQ(velmoraorzu_option_position(0, i), i + 1);
    std::vector<std::string> words;
    for (uint32_t w = 0; const char* word = velmoraorzu_option_word(0, i, w); ++w) {
      words.emplace_back(word);
    }
    EXPECT_EQ(words,
              std::vector<std::string>(field.accepted_words.begin(), field.accepted_words.end()));
    const std::string default_text = velmoraorzu_option_default(0, i);
    if (field.is_integer()) {
      EXPECT_EQ(velmoraorzu_option_kind(0, i), VELMORAORZU_ARGUMENT_INT32);
      EXPECT_EQ(default_text,
                std::to_string(defaults.*std::get<int32_t SearchOptions::*>(field.member)));
    } else if (field.is_boolean()) {
      EXPECT_EQ(velmoraorzu_option_kind(0, i), VELMORAORZU_ARGUMENT_BOOL);
      EXPECT_EQ(default_text, "false");
    } else {
      EXPECT_EQ(velmoraorzu_option_kind(0, i), VELMORAORZU_ARGUMENT_TEXT);
      EXPECT_EQ(default_text, defaults.*std::get<std::string SearchOptions::*>(field.member));
    }
  }
  EXPECT_STREQ(velmoraorzu_option_default(0, 13), "140");  // truncate_length

  ASSERT_EQ(velmoraorzu_option_count(1), 2u);
  EXPECT_STREQ(velmoraorzu_option_name(1, 0), "alphabet");
  EXPECT_EQ(velmoraorzu_option_position(1, 0), 0u);
  EXPECT_STREQ(velmoraorzu_option_word(1, 0, 2), "en");
  EXPECT_STREQ(velmoraorzu_option_name(1, 1), "diacritic_form");
  EXPECT_EQ(velmoraorzu_option_position(1, 1), 1u);
  EXPECT_STREQ(velmoraorzu_option_default(1, 1), "sedila");

  // Past the end, an unknown member, a word of an option without words.
  EXPECT_EQ(velmoraorzu_option_count(2), 0u);
  EXPECT_EQ(velmoraorzu_option_name(0, 18), nullptr);
  EXPECT_EQ(velmoraorzu_option_name(-1, 0), nullptr);
  EXPECT_EQ(velmoraorzu_option_kind(1, 2), VELMORAORZU_ARGUMENT_ABSENT);
  EXPECT_EQ(velmoraorzu_option_position(2, 0), 0u);
  EXPECT_EQ(velmoraorzu_option_default(1, 2), nullptr);
  EXPECT_EQ(velmoraorzu_option_word(0, 0, 0), nullptr);
  EXPECT_EQ(velmoraorzu_option_word(0, 1, 2), nullptr);
}

TEST(CInterface, ManyThreadsShareOneFreshObject) {
  FixtureDatabase fixture;
  front_testing::fill_small_dictionary(fixture);
  const DatabasePathVariable variable(fixture.path_utf8());
  const Object object;
  constexpr int kThreads = 16;
  std::vector<int> wrong(kThreads, 0);
  {
    std::vector<std::jthread> threads;
    for (int t = 0; t < kThreads; ++t) {
      threads.emplace_back([&, t] {
        velmoraorzu_add_ref(object.get());
        const velmoraorzu_argument word = text("casă");
        for (int i = 0; i < 20; ++i) {
          const bool list = (t + i) % 2 == 0;
          const std::string expected =
              list ? front_testing::kDictionaryList : front_testing::kCasaAnswer;
          if (t % 2 == 0) {  // half the threads read the text alone, half answer objects
            const Outcome outcome =
                list ? invoke(object.get(), 1, {}) : invoke(object.get(), 0, {word});
            if (outcome.status != VELMORAORZU_S_OK || outcome.answer != expected) ++wrong[t];
            continue;
          }
          velmoraorzu_answer* answer = nullptr;
          size_t length = 0;
          if (velmoraorzu_call(object.get(), list ? 1 : 0, &word, list ? 0 : 1, &answer, nullptr) !=
                  VELMORAORZU_S_OK ||
              std::string(velmoraorzu_answer_text(answer, &length)) != expected ||
              velmoraorzu_answer_outcome(answer) != VELMORAORZU_OUTCOME_FOUND) {
            ++wrong[t];
          }
          velmoraorzu_answer_free(answer);
        }
        velmoraorzu_release(object.get());
      });
    }
  }
  EXPECT_EQ(wrong, std::vector<int>(kThreads, 0));
  EXPECT_EQ(velmoraorzu_add_ref(object.get()), 2u);
  EXPECT_EQ(velmoraorzu_release(object.get()), 1u);
}

}  // namespace
}  // namespace orzu
