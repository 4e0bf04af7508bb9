// The value records that the search engine hands around and returns.
//
// LexemeMatch: one lexeme found by a headword look-up.
// DefinitionResult: one answer item (formatted text and its source label).
// SourceInfo: one dictionary source, as `get_dictionaries` lists it.
// All are plain values, owned by whoever holds them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace orzu {

struct LexemeMatch {
  int64_t lexeme_id = 0;
  // The text the look-up searched for when it found the lexeme.
  std::string found_text;

  bool operator==(const LexemeMatch&) const = default;
};

struct DefinitionResult {
  std::string text;
  int32_t source_id = 0;
  std::string source_name;
  std::string user;

  bool operator==(const DefinitionResult&) const = default;
};

struct SourceInfo {
  int32_t id = 0;
  std::string shortname;
  std::string name;

  bool operator==(const SourceInfo&) const = default;
};

using LexemeMatches = std::vector<LexemeMatch>;
using DefinitionResults = std::vector<DefinitionResult>;

}  // namespace orzu
