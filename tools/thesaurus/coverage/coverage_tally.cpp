/*
 * Judges one answer by the rank of the first definition that opens with the expected headword,
 * adds up the verdicts and words the totals as a line of text. A caller judges each answer, passes
 * the verdict to the tally and describes the tally at the end.
 */
#include "tools/thesaurus/coverage/coverage_tally.h"

#include <cstdio>

#include "tools/thesaurus/thesaurus_dictionary.h"

namespace orzu::thesaurus {
namespace {

// The headword must end at a blank or at the end of the text, so "FRUMOS arătos" does not match
// FRUM. The first comparison fails for a shorter text, so the index stays in range.
bool opens_with_headword(std::string_view text, std::string_view capitals) {
  return text.substr(0, capitals.size()) == capitals &&
         (text.size() == capitals.size() || text[capitals.size()] == ' ');
}

// 300 of 339 gives "300 (88.5 %)". A total of zero gives 0.0 and avoids the division.
std::string with_percent(uint64_t count, uint64_t total) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%llu (%.1f %%)", static_cast<unsigned long long>(count),
                total == 0 ? 0.0 : 100.0 * static_cast<double>(count) / static_cast<double>(total));
  return buffer;
}

}  // namespace

Verdict judge_answer(const std::vector<std::string>& definitions, std::string_view headword) {
  if (definitions.empty()) return Verdict::nothing;
  const std::string capitals = to_upper_text(headword);
  for (std::size_t k = 0; k < definitions.size(); ++k) {
    if (opens_with_headword(definitions[k], capitals)) {
      return k == 0 ? Verdict::right_first : Verdict::right_later;
    }
  }
  return Verdict::another_word;
}

void CoverageTally::add(Verdict verdict) {
  switch (verdict) {
    case Verdict::right_first:
      ++right_first;
      break;
    case Verdict::right_later:
      ++right_later;
      break;
    case Verdict::another_word:
      ++another_word;
      break;
    case Verdict::nothing:
      ++nothing;
      break;
  }
}

std::string describe(const CoverageTally& tally) {
  const uint64_t total = tally.total();
  // Right at some rank includes right first, so the four percentages can add up to more than 100.
  return std::to_string(total) + " queries: " + with_percent(tally.right_first, total) +
         " right first, " + with_percent(tally.right_at_some_rank(), total) +
         " right at some rank, " + with_percent(tally.another_word, total) + " another word, " +
         with_percent(tally.nothing, total) + " nothing";
}

const char* verdict_name(Verdict verdict) {
  switch (verdict) {
    case Verdict::right_first:
      return "right first";
    case Verdict::right_later:
      return "right later";
    case Verdict::another_word:
      return "another word";
    case Verdict::nothing:
      return "nothing";
  }
  // Reached just for a value outside the enumeration.
  return "";
}

}  // namespace orzu::thesaurus
