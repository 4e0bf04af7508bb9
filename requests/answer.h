// Answer: what a dispatch member returns on plain values: its text, what
// happened, and the items the text was made of.
//
// The text is exactly what the host receives (UTF-8; the platform shell
// converts it). The outcome says which kind of answer the text is, so that no
// front ever has to recognise a message by its wording:
//   found                 definitions (search) or the list of dictionaries
//                         (get_dictionaries, possibly empty);
//   nothing_found         the search found nothing: a not-found message;
//   no_text               no text was given, or nothing of it was left after
//                         the input filter: the empty-text message;
//   database_unavailable  the dictionary could not be opened: the stored
//                         open-error message.
// An internal failure is no outcome: it is an exception (requests/requests.h).
//
// The items are the records the text was composed from, for fronts that show
// them apart (the `orzu` command's JSON): `definitions` for a search that
// found something, in answer order; `sources` for the dictionary list. Both
// are empty for every other outcome, and the one a member does not make is
// always empty. The Windows shell reads only the text.
// A plain value.
#pragma once

#include <string>
#include <vector>

#include "engine/results.h"

namespace orzu {

enum class Outcome { found, nothing_found, no_text, database_unavailable };

struct Answer {
  std::string text;
  Outcome outcome = Outcome::found;
  DefinitionResults definitions;
  std::vector<SourceInfo> sources;

  bool operator==(const Answer&) const = default;
};

}  // namespace orzu
