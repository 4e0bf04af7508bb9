/*
 * Checks how a tag is found in an If-None-Match list, and that a dictionary's tag depends on the
 * settings text and treats a missing file like no file.
 */
#include "front/http/entity_tags.h"

#include <gtest/gtest.h>

namespace orzu::http {
namespace {

TEST(EntityTags, IfNoneMatchNamesTheTagInAListWeakOrAny) {
  const std::string tag = bytes_tag("page");
  struct Case {
    std::string header;
    bool names;
  };
  // A lone "*" matches, with or without spaces around it. The last case lacks the tag's first
  // character, so a partial tag must not match.
  const Case cases[] = {
      {tag, true},   {"W/" + tag, true},     {"\"a\", " + tag + " ,\"b\"", true},
      {" * ", true}, {"\"a\",\"b\"", false}, {"", false},
      {",", false},  {tag.substr(1), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.header);
    EXPECT_EQ(if_none_match_names(c.header, tag), c.names);
  }
}

TEST(EntityTags, TheDictionaryTagFollowsTheFileAndTheSettings) {
  const std::string missing = "/nonexistent/orzu";
  EXPECT_EQ(dictionary_tag(missing, "a"), dictionary_tag(std::nullopt, "a"));
  EXPECT_NE(dictionary_tag(std::nullopt, "a"), dictionary_tag(std::nullopt, "b"));
  EXPECT_EQ(bytes_tag("x").size(), 18u);
}

}  // namespace
}  // namespace orzu::http
