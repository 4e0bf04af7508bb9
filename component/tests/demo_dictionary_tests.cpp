// The component finds the demo dictionary "orzu" beside it by default and
// answers a word the dictionary holds with its definitions.

#include <gtest/gtest.h>

#include "component/tests/component_client.h"

namespace orzu::test {
namespace {

TEST(DemoDictionary, AnswersAWordItHoldsFromTheFileBesideTheLibrary) {
  ScopedEnvironmentVariable unset(L"VELMORAORZU_DB_PATH", nullptr);
  ComponentLibrary library;
  IDispatch* object = library.create_object();
  ASSERT_NE(object, nullptr);
  ArgumentList word;
  word.text(L"casă");
  const MemberCall call = call_member(object, 0, word);
  object->Release();
  EXPECT_EQ(call.status, S_OK);
  EXPECT_EQ(call.result_utf8.rfind("Nu s-a putut deschide baza de date: ", 0), std::string::npos)
      << call.result_utf8;
  EXPECT_NE(call.result_utf8, "Cuvântul căutat nu a fost găsit.");
  // Items end with their source name and a blank line.
  ASSERT_GE(call.result_utf8.size(), 2u);
  EXPECT_EQ(call.result_utf8.substr(call.result_utf8.size() - 2), "\n\n");
}

}  // namespace
}  // namespace orzu::test
