// How a look-up answered a coverage query, and the tally of a list.
//
// A look-up answers with definitions, each opening with its headword in
// capitals ("FRUMOS arătos, ..."); the query's verdict is where the expected
// headword first appears among them: first, at a later rank, nowhere among
// definitions of other words ("another word"), or no answer at all. The
// texts are compared with comma-below letters, as the look-up is asked to
// write them.
//
// Pure; safe on any thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orzu::thesaurus {

enum class Verdict { right_first, right_later, another_word, nothing };

// `definitions`: the texts of the answer's definitions, in answer order.
Verdict judge_answer(const std::vector<std::string>& definitions, std::string_view headword);

struct CoverageTally {
  uint64_t right_first = 0;
  uint64_t right_later = 0;
  uint64_t another_word = 0;
  uint64_t nothing = 0;

  void add(Verdict verdict);
  uint64_t total() const { return right_first + right_later + another_word + nothing; }
  uint64_t right_at_some_rank() const { return right_first + right_later; }
};

// "339 queries: 300 right first, 320 right at some rank, 2 another word, 17 nothing"
// with percentages.
std::string describe(const CoverageTally& tally);

const char* verdict_name(Verdict verdict);

}  // namespace orzu::thesaurus
