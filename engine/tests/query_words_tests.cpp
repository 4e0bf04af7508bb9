#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/query_words.h"
#include "engine/trigram_expression.h"

namespace orzu {
namespace {

std::vector<std::string> words_of(std::string_view text) {
  std::vector<std::string> words;
  for (std::string_view word : split_query_words(text)) words.emplace_back(word);
  return words;
}

TEST(SplitQueryWords, CutsAtEveryAsciiWhiteSpaceRun) {
  const struct {
    std::string text;
    std::vector<std::string> expected;
  } cases[] = {
      {"apă rece", {"apă", "rece"}},
      {" \t casă\r\n\v\fmasă  ", {"casă", "masă"}},
      {"de de", {"de", "de"}},
      {"", {}},
      {" \n ", {}},
      {"a\xA0"
       "b",
       {"a\xA0"
        "b"}},  // a no-break space byte is part of the word
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(words_of(c.text), c.expected);
  }
}

TEST(TrigramExpression, QuotesEveryThreeByteRun) {
  EXPECT_EQ(trigram_expression("casa"), R"("cas" OR "asa")");
  EXPECT_EQ(trigram_expression("a\"bc"), R"("a""b" OR """bc")");
  EXPECT_EQ(trigram_expression("ab"), "");
}

}  // namespace
}  // namespace orzu
