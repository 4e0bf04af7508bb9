/*
 * Checks parse_request_target on targets that decode and on targets that a bad '%' makes
 * unreadable.
 */
#include "front/http/request_target.h"

#include <gtest/gtest.h>

namespace orzu::http {
namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

// Pairs can be compared with ==, which QueryParameter does not define. Order and repeated names
// are kept.
Pairs pairs_of(const RequestTarget& target) {
  Pairs pairs;
  for (const QueryParameter& parameter : target.parameters) {
    pairs.emplace_back(parameter.name, parameter.value);
  }
  return pairs;
}

TEST(RequestTarget, PathAndParametersAreDecoded) {
  struct Case {
    std::string target, path;
    Pairs parameters;
  };
  // The escaped slash joins the path without splitting it, "&&" adds no parameter, and x appears
  // twice. "%2B" is a real plus while a bare '+' is a space. The NUL case gives its length, 3,
  // because a plain literal would end at "a".
  const Case cases[] = {
      {"/", "/", {}},
      {"/api/search?q=cas%C4%83", "/api/search", {{"q", "casă"}}},
      {"/api/search?q=ap%C4%83+rece&definitions",
       "/api/search",
       {{"q", "apă rece"}, {"definitions", ""}}},
      {"/a%2Fb?x=1&&y=&x=2", "/a/b", {{"x", "1"}, {"y", ""}, {"x", "2"}}},
      {"/?q=a%00b", "/", {{"q", std::string("a\0b", 3)}}},
      {"/p+q?", "/p+q", {}},
      {"/?%71=%2B", "/", {{"q", "+"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    const std::optional<RequestTarget> parsed = parse_request_target(c.target);
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ(parsed->path, c.path);
    EXPECT_EQ(pairs_of(*parsed), c.parameters);
  }
}

TEST(RequestTarget, ABadPercentMakesItUnreadable) {
  // The bad escape sits in a value, in the path and in a name, since each is decoded separately.
  for (const char* target : {"/?q=%", "/?q=%4", "/?q=%zz", "/%G0", "/?q%=1", "/?q=ab%C"}) {
    SCOPED_TRACE(target);
    EXPECT_FALSE(parse_request_target(target).has_value());
  }
}

}  // namespace
}  // namespace orzu::http
