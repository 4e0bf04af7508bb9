// The coverage list's reading and the verdict of one answer.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>

#include "tools/thesaurus/coverage/coverage_tally.h"
#include "tools/thesaurus/coverage/query_list.h"

namespace orzu::thesaurus {
namespace {

TEST(QueryList, ReadsQueryAndHeadwordSkippingCommentsAndBlankLines) {
  const std::vector<CoverageQuery> queries =
      read_query_list("# comment\n\n oameni | om\r\nsînt|fi\n", "q");
  ASSERT_EQ(queries.size(), 2u);
  EXPECT_EQ(queries[0].query, "oameni");
  EXPECT_EQ(queries[0].headword, "om");
  EXPECT_EQ(queries[0].line, 3u);
  EXPECT_EQ(queries[1].query, "sînt");
  EXPECT_EQ(queries[1].headword, "fi");
  for (const char* bad : {"oameni\n", "oameni |\n", " | om\n"}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(read_query_list(bad, "q"), std::runtime_error);
  }
}

TEST(CoverageTally, JudgesWhereTheHeadwordFirstOpensADefinition) {
  const struct {
    std::vector<std::string> definitions;
    const char* headword;
    Verdict verdict;
  } cases[] = {
      {{"FI exista, trăi", "FIR ață"}, "fi", Verdict::right_first},
      {{"COPIE duplicat", "COPIL prunc"}, "copil", Verdict::right_later},
      {{"FIR ață", "FIICĂ"}, "fi", Verdict::another_word},  // a prefix is not the headword
      {{"ȘCOALĂ învățământ"}, "școală", Verdict::right_first},
      {{"LUNĂ NOUĂ crai nou"}, "lună nouă", Verdict::right_first},
      {{}, "om", Verdict::nothing},
  };
  CoverageTally tally;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.headword);
    EXPECT_EQ(judge_answer(c.definitions, c.headword), c.verdict);
    tally.add(c.verdict);
  }
  EXPECT_EQ(describe(tally),
            "6 queries: 3 (50.0 %) right first, 4 (66.7 %) right at some rank, "
            "1 (16.7 %) another word, 1 (16.7 %) nothing");
}

}  // namespace
}  // namespace orzu::thesaurus
