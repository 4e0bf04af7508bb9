// The two dispatch members' bodies on plain values: `search` and
// `get_dictionaries`.
//
// Each takes the component object's DatabaseState and the call's positional
// arguments (position 0 first) and returns the UTF-8 answer text. Every
// ordinary outcome (no text, database unavailable, nothing found, results)
// is an answer; only internal failures throw (std::exception), and the
// platform layer turns those into its error report. Safe to call from several
// threads on one DatabaseState.
#pragma once

#include <string>

#include "engine/results.h"
#include "requests/argument.h"
#include "requests/database_state.h"

namespace orzu {

inline constexpr char kEmptyTextMessage[] = "Eroare: Nu a fost specificat nici un text";
inline constexpr char kWordNotFoundMessage[] = "Cuvântul căutat nu a fost găsit.";
inline constexpr char kTextNotFoundMessage[] = "Textul căutat nu a fost găsit în corpul definiţiilor.";

std::string search_request(DatabaseState& database, Arguments arguments);
std::string dictionary_list_request(DatabaseState& database, Arguments arguments);

// Each item: text, LF, source name, LF, LF.
std::string compose_answer(const DefinitionResults& results);

}  // namespace orzu
