// The fixed answer texts of the search and dictionary-list requests, in
// UTF-8, as hosts receive them. Messages never end in a line feed; an answer
// with definitions always does (see compose_answer in requests/requests.h).
// Header-only, so that a host-side program can recognise the answers without
// linking the requests layer.
#pragma once

namespace orzu {

// No text given, or nothing left of it after the input filter.
inline constexpr char kEmptyTextMessage[] = "Eroare: Nu a fost specificat nici un text";
// Nothing found among the headwords.
inline constexpr char kWordNotFoundMessage[] = "Cuvântul căutat nu a fost găsit.";
// Nothing found inside the definitions ("ţ" is t with cedilla, U+0163).
inline constexpr char kTextNotFoundMessage[] =
    "Textul căutat nu a fost găsit în corpul definiţiilor.";
// The database could not be opened: DatabaseState's message, its prefix
// kOpenErrorPrefix (database/database_state.h) followed by the path tried.

}  // namespace orzu
