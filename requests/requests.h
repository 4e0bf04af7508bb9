// The two dispatch members' bodies on plain values: `search` and
// `get_dictionaries`.
//
// Each takes the component object's DatabaseState and the call's positional
// arguments (position 0 first; positions past the last one read are ignored)
// and returns the Answer: the UTF-8 text the host receives, its outcome and
// the items it was composed from (requests/answer.h). Every ordinary outcome (no text, database
// unavailable, nothing found, results) is an answer; only internal failures throw (std::exception:
// a statement SQLite refuses, an allocation failure), and the platform shell turns those into its
// error report. Safe to call from several threads on one DatabaseState. The shells reach these
// through the member table (requests/members.h).
//
// The positions each member reads: requests/argument_positions.h.
#pragma once

#include <string>
#include <vector>

#include "database/database_state.h"
#include "engine/results.h"
#include "engine/search_options.h"
#include "requests/answer.h"
#include "requests/argument.h"
#include "requests/argument_positions.h"
#include "requests/messages.h"

namespace orzu {

// The database is opened only when position 0 holds a text; the text then
// goes through filter_query_text before it reaches the engine.
Answer search_request(DatabaseState& database, Arguments arguments);

// search_request without the input filter: the text reaches the engine as
// given, so its explicit forms ("def:12", "cuv:7", "/^ab/", "ca*") take
// effect. Not a member of the component; an entry for the Linux command.
Answer unfiltered_search_request(DatabaseState& database, Arguments arguments);

// search_request and unfiltered_search_request for a caller that composes
// the text itself (the C interface's text calls, which write it straight
// into the block they hand the host, and so copy a long answer once, not
// twice): a found answer has its definitions and an empty text, which
// compose_answer_into gives; every other answer is as the request's own.
Answer search_request_leaving_text(DatabaseState& database, Arguments arguments);
Answer unfiltered_search_request_leaving_text(DatabaseState& database, Arguments arguments);

// Opens the database before it reads any argument.
Answer dictionary_list_request(DatabaseState& database, Arguments arguments);

// Positions 1 to 18 read into a record, each with the reader of its kind
// and the record's own default; not yet normalised (the engine does that).
SearchOptions read_search_options(Arguments arguments);

// Each item: text, LF, source name, LF, LF.
std::string compose_answer(const DefinitionResults& results);
// The size of compose_answer's text, and that text written from `out` on
// (REQUIRES: room for composed_answer_size bytes); gives the end.
std::size_t composed_answer_size(const DefinitionResults& results);
char* compose_answer_into(const DefinitionResults& results, char* out);

// Each source: decimal id, ", ", shortname, ", ", name, LF.
std::string compose_source_list(const std::vector<SourceInfo>& sources);

}  // namespace orzu
