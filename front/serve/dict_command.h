// The command lines of the DICT protocol, read into words.
//
// A line (its CR LF already removed) is split into words as the protocol
// says: separated by spaces and tabs; a word may be an atom or a string in
// double or single quotes, and inside either a backslash takes the next
// byte as it is ("\"" is a quote, "\\" a backslash). A quote that is not
// closed, or a backslash at the very end, makes the line unreadable.
//
// parse_dict_command then names the command (its first word, in any case of
// letters) and checks that the words it takes are there: too few or too many
// is a wrong parameter count; a verb nobody knows, an unknown one. It never
// throws on any bytes, and the words it returns are the bytes given (NUL
// bytes and invalid UTF-8 are the caller's to refuse: see dict_session.h).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orzu::serve {

// nullopt: an unclosed quote or a trailing backslash.
std::optional<std::vector<std::string>> split_dict_words(std::string_view line);

enum class DictVerb {
  define,       // DEFINE database word
  match,        // MATCH database strategy word
  show_db,      // SHOW DB | SHOW DATABASES
  show_strat,   // SHOW STRAT | SHOW STRATEGIES
  show_info,    // SHOW INFO database
  show_server,  // SHOW SERVER
  client,       // CLIENT text
  status,       // STATUS
  help,         // HELP
  quit,         // QUIT
  option_mime,  // OPTION MIME
  unimplemented,  // a command of the protocol this server does not offer
                  // (AUTH, SASLAUTH, SASLRESP): 502
  unknown_parameter,  // SHOW or OPTION with a word it does not know: 503
};

struct DictCommand {
  DictVerb verb = DictVerb::status;
  // The words after the verb (after "SHOW INFO" for show_info …).
  std::vector<std::string> parameters;
};

struct DictParse {
  enum class Error { none, syntax, parameters } error = Error::none;
  DictCommand command;  // when error is none
};

// syntax: an empty line, an unreadable one or an unknown verb (500);
// parameters: a known verb with the wrong number of words (501).
DictParse parse_dict_command(std::string_view line);

}  // namespace orzu::serve
