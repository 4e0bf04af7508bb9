// The dispatch object as a client calls it: name look-up, the routing of
// Invoke by flags and member number, answers in a new BSTR, the fixed
// automation exception for an internal failure, and one object shared by
// many threads.

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "component/tests/component_client.h"
#include "testing/fixture_database.h"

namespace orzu::test {
namespace {

constexpr char kEmptyText[] = "Eroare: Nu a fost specificat nici un text";
constexpr wchar_t kDatabaseVariable[] = L"VELMORAORZU_DB_PATH";

// Two sources, one with s-comma and t-comma in its name, and one word.
void fill_small_dictionary(FixtureDatabase& database) {
  database.exec(
      "insert into source values (1, 'DEX', 'Dicționarul explicativ'),"
      " (2, 'MDA', 'Micul dicționar academic al limbii române');"
      "insert into user values (1, 'ana');"
      "insert into lexem values (1, 'casă', 'casa', 'casă'), (1, 'casă', 'case', 'case');"
      "insert into definition values (1, 'Clădire de locuit.', 1, 1),"
      " (2, 'Locuință; cămin.', 2, 1);"
      "insert into lexem_definition values (1, 1), (1, 2);");
}

std::wstring wide_path(const FixtureDatabase& database) {
  return utf8_to_utf16(database.path_utf8());
}

class Dispatch : public ::testing::Test {
 protected:
  void SetUp() override {
    object_ = library_.create_object();
    ASSERT_NE(object_, nullptr);
  }
  void TearDown() override {
    if (object_ != nullptr) object_->Release();
  }

  ComponentLibrary library_;
  IDispatch* object_ = nullptr;
};

TEST_F(Dispatch, FindsMembersByNameInAnyCase) {
  struct Case {
    std::vector<const wchar_t*> names;
    HRESULT status;
    std::vector<DISPID> ids;
  };
  const Case cases[] = {
      {{L"search"}, S_OK, {0}},
      {{L"SEARCH"}, S_OK, {0}},
      {{L"sEaRcH"}, S_OK, {0}},
      {{L"get_dictionaries"}, S_OK, {1}},
      {{L"Get_Dictionaries"}, S_OK, {1}},
      {{L"search", L"text"}, DISP_E_UNKNOWNNAME, {0, -1}},
      {{L"get_dictionaries", L"alphabet", L"form"}, DISP_E_UNKNOWNNAME, {1, -1, -1}},
      // An unknown first name leaves the other entries as they were.
      {{L"find", L"text"}, DISP_E_UNKNOWNNAME, {-1, 77}},
      {{L"searc"}, DISP_E_UNKNOWNNAME, {-1}},
      {{L"searchx"}, DISP_E_UNKNOWNNAME, {-1}},
      {{L""}, DISP_E_UNKNOWNNAME, {-1}},
      {{L"get_dıctıonarıes"}, DISP_E_UNKNOWNNAME, {-1}},  // dotless i
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(utf16_to_utf8(c.names[0]));
    std::vector<LPOLESTR> names;
    for (const wchar_t* name : c.names) names.push_back(const_cast<LPOLESTR>(name));
    std::vector<DISPID> ids(names.size(), 77);
    EXPECT_EQ(object_->GetIDsOfNames(IID_NULL, names.data(), static_cast<UINT>(names.size()),
                                     LOCALE_USER_DEFAULT, ids.data()),
              c.status);
    EXPECT_EQ(ids, c.ids);
  }
}

TEST_F(Dispatch, RefusesMalformedNameRequests) {
  LPOLESTR names[] = {const_cast<LPOLESTR>(L"search")};
  DISPID id = 77;
  EXPECT_EQ(object_->GetIDsOfNames(IID_IDispatch, names, 1, LOCALE_USER_DEFAULT, &id),
            DISP_E_UNKNOWNINTERFACE);
  EXPECT_EQ(object_->GetIDsOfNames(IID_NULL, nullptr, 1, LOCALE_USER_DEFAULT, &id), E_INVALIDARG);
  EXPECT_EQ(object_->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, nullptr), E_INVALIDARG);
  EXPECT_EQ(object_->GetIDsOfNames(IID_NULL, names, 0, LOCALE_USER_DEFAULT, &id), E_INVALIDARG);
  EXPECT_EQ(id, 77);
}

TEST_F(Dispatch, RunsAMemberForMethodOrPropertyGet) {
  for (WORD flags : {DISPATCH_METHOD, DISPATCH_PROPERTYGET, DISPATCH_METHOD | DISPATCH_PROPERTYGET,
                     DISPATCH_METHOD | DISPATCH_PROPERTYPUT}) {
    SCOPED_TRACE(flags);
    const MemberCall call = call_member(object_, 0, flags, nullptr);
    EXPECT_EQ(call.status, S_OK);
    EXPECT_EQ(call.result_type, VT_BSTR);
    EXPECT_EQ(call.result_utf8, kEmptyText);
  }
  // No result VARIANT: the member still runs and succeeds.
  DISPPARAMS none{};
  EXPECT_EQ(object_->Invoke(0, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &none, nullptr,
                            nullptr, nullptr),
            S_OK);
}

TEST_F(Dispatch, RefusesPutsOtherMembersAndInterfacesWithoutRunningAnything) {
  struct Case {
    const char* name;
    DISPID member;
    IID iid;
    WORD flags;
    HRESULT status;
  };
  const Case cases[] = {
      {"property put", 1, IID_NULL, DISPATCH_PROPERTYPUT, DISP_E_MEMBERNOTFOUND},
      {"put by reference", 0, IID_NULL, DISPATCH_PROPERTYPUTREF, DISP_E_MEMBERNOTFOUND},
      {"no flags", 0, IID_NULL, 0, DISP_E_MEMBERNOTFOUND},
      {"DISPID 2", 2, IID_NULL, DISPATCH_METHOD, DISP_E_MEMBERNOTFOUND},
      {"DISPID -1", -1, IID_NULL, DISPATCH_METHOD, DISP_E_MEMBERNOTFOUND},
      {"interface given", 0, IID_IDispatch, DISPATCH_METHOD, DISP_E_UNKNOWNINTERFACE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VARIANT result;
    VariantInit(&result);
    result.vt = VT_I4;
    result.lVal = 42;
    DISPPARAMS none{};
    EXPECT_EQ(object_->Invoke(c.member, c.iid, LOCALE_USER_DEFAULT, c.flags, &none, &result,
                              nullptr, nullptr),
              c.status);
    EXPECT_EQ(result.vt, VT_I4);
    EXPECT_EQ(result.lVal, 42);
  }
}

TEST_F(Dispatch, ListsTheDictionariesAsTheClientAsksForThem) {
  FixtureDatabase database;
  fill_small_dictionary(database);
  ScopedEnvironmentVariable path(kDatabaseVariable, wide_path(database).c_str());
  IDispatch* object = library_.create_object();
  ASSERT_NE(object, nullptr);

  const MemberCall property = call_member(object, 1, DISPATCH_PROPERTYGET, nullptr);
  EXPECT_EQ(property.status, S_OK);
  EXPECT_EQ(property.result_utf8,
            "1, DEX, Dicţionarul explicativ\n"
            "2, MDA, Micul dicţionar academic al limbii române\n");

  ArgumentList plain_comma;
  plain_comma.text(L"en").text(L"comma");
  EXPECT_EQ(call_member(object, 1, plain_comma).result_utf8,
            "1, DEX, Dictionarul explicativ\n"
            "2, MDA, Micul dictionar academic al limbii romane\n");
  object->Release();
}

TEST_F(Dispatch, InternalFailureBecomesTheFixedAutomationException) {
  // An SQLite file without tables: every statement fails to compile.
  FixtureDatabase no_tables(false);
  ScopedEnvironmentVariable path(kDatabaseVariable, wide_path(no_tables).c_str());
  IDispatch* object = library_.create_object();
  ASSERT_NE(object, nullptr);

  for (DISPID member : {0, 1}) {
    SCOPED_TRACE(member);
    ArgumentList arguments;
    arguments.text(L"casa");
    VARIANT result;
    VariantInit(&result);
    result.vt = VT_I4;
    result.lVal = 42;
    EXCEPINFO info;
    memset(&info, 0xAB, sizeof info);
    EXPECT_EQ(object->Invoke(member, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD,
                             arguments.parameters(), &result, &info, nullptr),
              DISP_E_EXCEPTION);
    EXPECT_EQ(result.vt, VT_I4);
    EXPECT_EQ(result.lVal, 42);

    EXPECT_EQ(info.wCode, 0);
    EXPECT_EQ(info.wReserved, 0);
    EXPECT_EQ(info.scode, E_FAIL);
    ASSERT_NE(info.bstrSource, nullptr);
    ASSERT_NE(info.bstrDescription, nullptr);
    EXPECT_EQ(std::wstring(info.bstrSource, SysStringLen(info.bstrSource)), L"Velmora.ORZU");
    EXPECT_EQ(std::wstring(info.bstrDescription, SysStringLen(info.bstrDescription)),
              L"Eroare interna in Velmora.ORZU.");
    EXPECT_EQ(info.bstrHelpFile, nullptr);
    EXPECT_EQ(info.dwHelpContext, 0u);
    EXPECT_EQ(info.pvReserved, nullptr);
    EXPECT_EQ(info.pfnDeferredFillIn, nullptr);
    SysFreeString(info.bstrSource);
    SysFreeString(info.bstrDescription);

    // Without an EXCEPINFO the status is the same and nothing is written.
    EXPECT_EQ(object->Invoke(member, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD,
                             arguments.parameters(), &result, nullptr, nullptr),
              DISP_E_EXCEPTION);
    EXPECT_EQ(result.vt, VT_I4);
  }
  object->Release();
}

TEST_F(Dispatch, OneObjectServesManyThreadsAtOnce) {
  FixtureDatabase database;
  fill_small_dictionary(database);
  ScopedEnvironmentVariable path(kDatabaseVariable, wide_path(database).c_str());

  // The expected answers come from an object of their own, one call at a time.
  std::string expected_search;
  std::string expected_list;
  {
    IDispatch* reference = library_.create_object();
    ASSERT_NE(reference, nullptr);
    ArgumentList word;
    word.text(L"casă");
    expected_search = call_member(reference, 0, word).result_utf8;
    ArgumentList none;
    expected_list = call_member(reference, 1, none).result_utf8;
    reference->Release();
  }

  // A fresh object, so that the threads also race for its first open.
  IDispatch* shared = library_.create_object();
  ASSERT_NE(shared, nullptr);
  constexpr int kThreads = 8;
  constexpr int kCallsPerThread = 40;
  std::vector<int> mismatches(kThreads, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kCallsPerThread; ++i) {
        const bool search = (i + t) % 2 == 0;
        ArgumentList arguments;
        if (search) arguments.text(L"casă");
        const MemberCall call = call_member(shared, search ? 0 : 1, arguments);
        const std::string& expected = search ? expected_search : expected_list;
        if (call.status != S_OK || call.result_utf8 != expected) ++mismatches[t];
        shared->AddRef();
        shared->Release();
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(mismatches, std::vector<int>(kThreads, 0));
  EXPECT_EQ(shared->Release(), 0u);
}

}  // namespace
}  // namespace orzu::test
