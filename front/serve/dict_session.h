// DictSession: one DICT connection's conversation, without the socket.
//
// The connection gives it each command line (dict_line_reader.h) and sends
// back the bytes of the reply, in order: pipelined commands are simply
// answered one after the other. What it says:
//   banner()     220 text <mime> <msg-id>
//   DEFINE db w  150 n definitions retrieved, then per item 151 "headword"
//                db "description" and the text; 250 ok. 552 no match,
//                550 unknown database.
//   MATCH db s w 152 n matches found, then `db "headword"` lines; 250 ok.
//                552, 550, 551 unknown strategy.
//   SHOW DB      110 (or 554 with none); SHOW STRAT 111 (555 with none: the
//                dictionary is not open); SHOW INFO db 112 (550);
//                SHOW SERVER 114; HELP 113; STATUS 210; CLIENT 250;
//                OPTION MIME 250, after which every text is preceded by
//                MIME headers; QUIT 221 and close.
//   bad lines    500: empty, unreadable, unknown, holding a NUL byte, or
//                longer than the protocol's 1024 bytes; 501: a wrong number
//                of words or bytes that are not UTF-8; 502: AUTH and the
//                SASL commands; 503: SHOW or OPTION with an unknown word.
//                The connection stays open after each of them.
// Databases are the Dictionary's (one per source), "*" all of them and "!"
// the first with a match; names are compared without regard to ASCII case.
// Texts are UTF-8, lines end with CR LF, a text line starting with '.' gets
// a second one, and a text ends with a line holding one '.'.
//
// The session borrows the Dictionary and the ServerFacts, which outlive it.
// One thread at a time (the connection's).
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "front/serve/dict_line_reader.h"
#include "front/serve/dictionary.h"
#include "front/serve/server_limits.h"

namespace orzu::serve {

// What the server says about itself.
struct ServerFacts {
  std::string host_name = "localhost";
  std::string version;
  // The text of a STATUS reply after "210 status ".
  std::function<std::string()> status_text = [] { return std::string(); };
};

struct DictReply {
  std::string bytes;   // the whole reply, CR LF line ends
  int status = 0;      // the first status code of the reply (for the log)
  bool close = false;  // QUIT: close once the reply is sent
  bool cut = false;    // the answer was cut by the budget
};

class DictSession {
 public:
  DictSession(Dictionary& dictionary, const ServerFacts& facts, const ServerLimits& limits,
              std::string msg_id);

  std::string banner() const;
  DictReply answer(const DictLine& line);
  DictReply answer(std::string_view line);

 private:
  DictReply define(const std::string& database, const std::string& word);
  DictReply match(const std::string& database, const std::string& strategy,
                  const std::string& word);
  DictReply show_databases();
  DictReply show_strategies();
  DictReply show_info(const std::string& database);
  DictReply show_server();
  DictReply help();
  // A 1xx line, a text, then 250 ok.
  DictReply text_reply(int status, const std::string& first_line, std::string_view text) const;
  void append_text(std::string& out, std::string_view text) const;
  std::optional<DatabaseSelection> select(const std::string& database,
                                          const std::vector<DatabaseInfo>& databases) const;

  Dictionary& dictionary_;
  const ServerFacts& facts_;
  const ServerLimits& limits_;
  std::string msg_id_;
  bool mime_ = false;
};

// Whether answering line may take long enough (milliseconds, up to the
// request time) to hold up the other connections of a thread: MATCH by
// `re` or `word`, `prefix` on fewer than kShortPrefix characters (thousands
// of headwords), `lev` or "." on more than kShortMisspelling characters
// (the trigram search). DEFINE, exact MATCH and the rest are short; a
// DEFINE's worst case is the answer budget, a copy of at most
// --max-answer-bytes. Pure.
inline constexpr std::size_t kShortPrefix = 3;
inline constexpr std::size_t kShortMisspelling = 4;
bool may_take_long(const DictLine& line);

// Fixed replies that need no session.
DictReply dict_status_line(int status, std::string_view text);
// "420 server temporarily unavailable", for a connection beyond the limit.
std::string dict_refusal();
// word in double quotes, with '"' and '\' escaped.
std::string dict_quoted(std::string_view word);

}  // namespace orzu::serve
