#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <velmoraorzu/velmoraorzu.h>
#include "front/tests/front_fixture.h"
#include "front/velmoraorzu_raw.h"

namespace orzu {
namespace {

using front_testing::DatabasePathVariable;
using test::FixtureDatabase;

velmoraorzu_argument text(const char* value) { return {VELMORAORZU_ARGUMENT_TEXT, 0, 0, value}; }
velmoraorzu_argument int32(int32_t value) {
  return {VELMORAORZU_ARGUMENT_INT32, value, 0, nullptr};
}
velmoraorzu_argument boolean(bool value) {
  return {VELMORAORZU_ARGUMENT_BOOL, 0, value ? 1 : 0, nullptr};
}
velmoraorzu_argument absent() { return {VELMORAORZU_ARGUMENT_ABSENT, 0, 0, nullptr}; }

// One object for a test, released at its end.
class Object {
 public:
  Object() : object_(velmoraorzu_create()) {}
  ~Object() { velmoraorzu_release(object_); }
  velmoraorzu_object* get() const { return object_; }

 private:
  velmoraorzu_object* object_;
};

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
  const velmoraorzu_argument unknown_kind = {42, 0, 0, nullptr};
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
       {velmoraorzu_argument{VELMORAORZU_ARGUMENT_TEXT, 0, 0, nullptr}},
       "Eroare: Nu a fost specificat nici un text"},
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
        for (int i = 0; i < 20; ++i) {
          const bool list = (t + i) % 2 == 0;
          const Outcome outcome =
              list ? invoke(object.get(), 1, {}) : invoke(object.get(), 0, {text("casă")});
          const std::string expected =
              list ? front_testing::kDictionaryList : front_testing::kCasaAnswer;
          if (outcome.status != VELMORAORZU_S_OK || outcome.answer != expected) ++wrong[t];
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
