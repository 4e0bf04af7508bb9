// The value records that the search engine returns.
//
// LexemeMatch: one lexeme a headword look-up found, with the text it was
// found under (the search inside definitions counts distinct words by it).
// DefinitionResult: one answer item, ready to be shown: `text` is the
// definition formatted for the request's options (markup gone,
// abbreviations as asked, shortened when asked, in the output diacritic
// form), `source_name` the source's name or short name as the request's
// `source_label` chose, in the same output form, and `user` the author's
// name in that form too; `source_id` is the source's identifier (0 when the
// row had none). SourceInfo: one dictionary source as `get_dictionaries`
// lists it, names in the request's output form.
//
// Lists come in answer order (SearchEngine says which order for each
// search); an empty list is the ordinary "nothing found". Texts are UTF-8 as
// the dictionary holds them: the engine does not repair ill-formed bytes
// beyond what the output form's conversion does (text/diacritic_variants.h).
// Plain values, owned by whoever holds them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace orzu {

struct LexemeMatch {
  int64_t lexeme_id = 0;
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
