// Every kind of VARIANT a host may pass reaches the requests layer as the
// argument it stands for: the component's answer to a call with VARIANTs
// equals the requests layer's answer to the same call with plain arguments,
// over one small dictionary in which each option used changes the answer.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>

#include "component/tests/component_client.h"
#include "requests/requests.h"
#include "testing/fixture_database.h"

namespace orzu::test {
namespace {

void fill_dictionary(FixtureDatabase& database) {
  database.exec(
      "insert into source values (1, 'DEX', 'Dicționarul explicativ'),"
      " (2, 'MDA', 'Micul dicționar academic');"
      "insert into user values (1, 'ana');"
      "insert into lexem values (1, 'casă', 'casa', 'casă'), (1, 'casă', 'case', 'case');"
      "insert into definition values"
      " (1, 'Clădire în care locuiește o familie, cu toate încăperile ei.', 1, 1),"
      " (2, 'Locuință; cămin; gospodăria unei familii întregi.', 2, 1);"
      "insert into lexem_definition values (1, 1), (1, 2);");
}

// One argument of a call: how the host passes it, and what it stands for.
struct Slot {
  std::size_t position;
  std::function<void(ArgumentList&)> pass;
  Argument meaning;
};

struct Case {
  const char* name;
  std::vector<Slot> slots;
};

class ArgumentAdaption : public ::testing::Test {
 protected:
  void SetUp() override {
    fill_dictionary(database_);
    path_.emplace(L"VELMORAORZU_DB_PATH", utf8_to_utf16(database_.path_utf8()).c_str());
    object_ = library_.create_object();
    ASSERT_NE(object_, nullptr);
  }
  void TearDown() override {
    if (object_ != nullptr) object_->Release();
  }

  // The text at position 0 is "casă" unless a slot gives it; positions
  // between slots are left out (VT_ERROR), which the plain call reads as
  // absent.
  void expect_same_answer(const Case& c) {
    SCOPED_TRACE(c.name);
    std::map<std::size_t, const Slot*> by_position;
    for (const Slot& slot : c.slots) by_position[slot.position] = &slot;
    const std::size_t count = by_position.rbegin()->first + 1;

    ArgumentList passed;
    std::vector<Argument> meant;
    for (std::size_t position = 0; position < count; ++position) {
      auto found = by_position.find(position);
      if (found != by_position.end()) {
        found->second->pass(passed);
        meant.push_back(found->second->meaning);
      } else if (position == 0) {
        passed.text(L"casă");
        meant.push_back(Argument::text("casă"));
      } else {
        passed.omitted();
        meant.push_back(Argument::absent());
      }
    }
    const MemberCall call = call_member(object_, 0, passed);
    ASSERT_EQ(call.status, S_OK);
    EXPECT_EQ(call.result_utf8, plain_answer(meant));
  }

  std::string plain_answer(const std::vector<Argument>& arguments) {
    return search_request(plain_state_, arguments).text;
  }

  ComponentLibrary library_;
  FixtureDatabase database_;
  std::optional<ScopedEnvironmentVariable> path_;
  DatabaseState plain_state_{[this] { return database_.path_utf16(); }};
  IDispatch* object_ = nullptr;
};

TEST_F(ArgumentAdaption, TheFixtureTellsTheOptionsApart) {
  const std::string defaults = plain_answer({Argument::text("casă")});
  EXPECT_NE(plain_answer({Argument::text("casă"), Argument::integer(2)}), defaults);
  std::vector<Argument> truncated(15);
  truncated[0] = Argument::text("casă");
  truncated[9] = Argument::boolean(true);
  truncated[14] = Argument::integer(12);
  EXPECT_NE(plain_answer(truncated), defaults);
  std::vector<Argument> comma(16);
  comma[0] = Argument::text("casă");
  comma[15] = Argument::text("comma");
  EXPECT_NE(plain_answer(comma), defaults);
}

TEST_F(ArgumentAdaption, TextsArriveAsTexts) {
  static BSTR word = SysAllocString(L"casă");
  static VARIANT inner = [] {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BSTR;
    v.bstrVal = word;
    return v;
  }();
  const Case cases[] = {
      {"text", {{0, [](ArgumentList& a) { a.text(L"casă"); }, Argument::text("casă")}}},
      {"text by reference",
       {{0, [](ArgumentList& a) { a.reference(VT_BSTR, &word); }, Argument::text("casă")}}},
      {"variant by reference",
       {{0, [](ArgumentList& a) { a.reference(VT_VARIANT, &inner); }, Argument::text("casă")}}},
      {"null text is empty", {{0, [](ArgumentList& a) { a.null_text(); }, Argument::text("")}}},
      {"number as text", {{0, [](ArgumentList& a) { a.int32(12); }, Argument::text("12")}}},
      {"null", {{0, [](ArgumentList& a) { a.null(); }, Argument::absent()}}},
      {"empty", {{0, [](ArgumentList& a) { a.empty(); }, Argument::absent()}}},
      {"omitted", {{0, [](ArgumentList& a) { a.omitted(); }, Argument::absent()}}},
      {"option word", {{15, [](ArgumentList& a) { a.text(L"comma"); }, Argument::text("comma")}}},
      {"option word by reference",
       {{15,
         [](ArgumentList& a) {
           static BSTR comma = SysAllocString(L"comma");
           a.reference(VT_BSTR, &comma);
         },
         Argument::text("comma")}}},
      {"null option word", {{15, [](ArgumentList& a) { a.null_text(); }, Argument::text("")}}},
  };
  for (const Case& c : cases) expect_same_answer(c);
}

TEST_F(ArgumentAdaption, NumbersAndBooleansArriveConverted) {
  static LONG two = 2;
  static SHORT one = 1;
  static VARIANT_BOOL yes = VARIANT_TRUE;
  const Case cases[] = {
      {"32-bit integer", {{1, [](ArgumentList& a) { a.int32(2); }, Argument::integer(2)}}},
      {"16-bit integer", {{1, [](ArgumentList& a) { a.int16(2); }, Argument::integer(2)}}},
      {"integer by reference",
       {{1, [](ArgumentList& a) { a.reference(VT_I4, &two); }, Argument::integer(2)}}},
      {"small integer by reference",
       {{18, [](ArgumentList& a) { a.reference(VT_I2, &one); }, Argument::integer(1)}}},
      {"digits as text", {{1, [](ArgumentList& a) { a.text(L"2"); }, Argument::integer(2)}}},
      {"real rounds", {{1, [](ArgumentList& a) { a.real(1.6); }, Argument::integer(2)}}},
      {"word where a number goes",
       {{1, [](ArgumentList& a) { a.text(L"two"); }, Argument::absent()}}},
      {"null where a number goes", {{1, [](ArgumentList& a) { a.null(); }, Argument::absent()}}},
      {"boolean",
       {{9, [](ArgumentList& a) { a.boolean(true); }, Argument::boolean(true)},
        {14, [](ArgumentList& a) { a.int16(12); }, Argument::integer(12)}}},
      {"boolean by reference",
       {{9, [](ArgumentList& a) { a.reference(VT_BOOL, &yes); }, Argument::boolean(true)},
        {14, [](ArgumentList& a) { a.int32(12); }, Argument::integer(12)}}},
      {"integer as boolean",
       {{9, [](ArgumentList& a) { a.int16(1); }, Argument::boolean(true)},
        {14, [](ArgumentList& a) { a.int16(12); }, Argument::integer(12)}}},
      {"zero text as boolean",
       {{9, [](ArgumentList& a) { a.text(L"0"); }, Argument::boolean(false)},
        {14, [](ArgumentList& a) { a.int16(12); }, Argument::integer(12)}}},
      {"word where a boolean goes",
       {{9, [](ArgumentList& a) { a.text(L"maybe"); }, Argument::absent()},
        {14, [](ArgumentList& a) { a.int16(12); }, Argument::integer(12)}}},
  };
  for (const Case& c : cases) expect_same_answer(c);
}

TEST_F(ArgumentAdaption, NamedArgumentsCountAsPositional) {
  ArgumentList passed;
  passed.text(L"casă").int32(2);
  DISPPARAMS* parameters = passed.parameters();
  DISPID names[] = {DISPID_PROPERTYPUT};
  parameters->rgdispidNamedArgs = names;
  parameters->cNamedArgs = 1;
  const MemberCall call = call_member(object_, 0, DISPATCH_METHOD, parameters);
  EXPECT_EQ(call.result_utf8, plain_answer({Argument::text("casă"), Argument::integer(2)}));
}

}  // namespace
}  // namespace orzu::test
