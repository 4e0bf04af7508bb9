/*
 * Turns one command line into the full bytes of its reply. A line is checked for length, NUL bytes
 * and UTF-8, parsed, and passed by its verb to a method that asks the Dictionary and formats what
 * it finds; the helpers at the top build status lines and look databases up by name or id. A reply
 * that carries a text goes through append_text, which frames it for the wire. The one state that
 * changes between commands is mime_, so a reply can depend on the lines answered before it.
 */
#include "front/serve/dict_session.h"

#include <algorithm>
#include <filesystem>
#include <optional>

#include "front/serve/dict_command.h"
#include "text/ascii.h"
#include "text/utf8.h"

namespace orzu::serve {
namespace {

constexpr char kMimeHeaders[] =
    "Content-type: text/plain; charset=utf-8\r\nContent-transfer-encoding: 8bit\r\n\r\n";
constexpr std::string_view kDefaultStrategy = "lev";

std::string status_line(int status, std::string_view text) {
  return std::to_string(status) + " " + std::string(text) + "\r\n";
}

DictReply reply_of(int status, std::string bytes) {
  DictReply reply;
  reply.status = status;
  reply.bytes = std::move(bytes);
  return reply;
}

DictReply syntax_error() { return dict_status_line(500, "syntax error, command not recognized"); }
DictReply parameter_error() { return dict_status_line(501, "syntax error, illegal parameters"); }
DictReply no_match() { return dict_status_line(552, "no match"); }
DictReply invalid_database() {
  return dict_status_line(550, "invalid database, use \"SHOW DB\" for list of databases");
}

// The result points into the given list and is valid only as long as that list. "*" and "!" never
// get here from select(), which handles them first.
const DatabaseInfo* find_database(const std::vector<DatabaseInfo>& databases,
                                  std::string_view name) {
  for (const DatabaseInfo& database : databases) {
    if (equals_ignoring_ascii_case(database.name, name)) return &database;
  }
  return nullptr;
}

const DatabaseInfo* database_of(const std::vector<DatabaseInfo>& databases, int32_t source_id) {
  for (const DatabaseInfo& database : databases) {
    if (database.source_id == source_id) return &database;
  }
  return nullptr;
}

// An id can be missing from the list: the list and the lookup each take the dictionary's current
// file, and a reopen may come between them.
std::string_view database_name(const std::vector<DatabaseInfo>& databases, int32_t source_id) {
  const DatabaseInfo* database = database_of(databases, source_id);
  return database != nullptr ? std::string_view(database->name) : "unknown";
}

// Clients are told the dictionary's file name, not where it lies.
std::string file_name(const std::string& path) {
  return std::filesystem::path(path).filename().string();
}

// Compared exactly, unlike database names: "Lev" does not pass for "lev".
bool is_strategy(std::string_view name) {
  return std::any_of(std::begin(kStrategies), std::end(kStrategies),
                     [&](const Strategy& strategy) { return strategy.name == name; });
}

// Characters of a UTF-8 word (its bytes other than continuation bytes).
std::size_t characters_in(std::string_view word) {
  // Continuation bytes have 10 as their top two bits. "țară" has 6 bytes, two of them continuation
  // bytes, and so 4 characters.
  return static_cast<std::size_t>(std::count_if(word.begin(), word.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

}  // namespace

// Parses the line only to judge it; answer() parses it again. A line that is too long, does not
// parse or is not a MATCH counts as short.
bool may_take_long(const DictLine& line) {
  if (line.too_long) return false;
  const DictParse parse = parse_dict_command(line.text);
  if (parse.error != DictParse::Error::none || parse.command.verb != DictVerb::match) return false;
  // Database, strategy and word, in this order. Read only after the checks above, since another
  // command need not have three parameters.
  const std::string& strategy = parse.command.parameters[1];
  const std::size_t length = characters_in(parse.command.parameters[2]);
  if (strategy == "re" || strategy == "word") return true;
  // "ab" with 2 characters counts as long, "abc" with 3 does not: the shorter the prefix, the more
  // headwords begin with it.
  if (strategy == "prefix") return length < kShortPrefix;
  // Here the longer word is the slow one: "casa" with 4 characters is answered in place, "casele"
  // with 6 goes to the pool.
  if (strategy == "lev" || strategy == ".") return length > kShortMisspelling;
  return false;  // exact, and an unknown strategy (answered 551)
}

DictReply dict_status_line(int status, std::string_view text) {
  return reply_of(status, status_line(status, text));
}

std::string dict_refusal() { return status_line(420, "server temporarily unavailable"); }

// A word a"b comes out as "a\"b", so a quote inside the word is not taken for the closing one.
std::string dict_quoted(std::string_view word) {
  std::string quoted = "\"";
  for (const char c : word) {
    if (c == '"' || c == '\\') quoted += '\\';
    quoted += c;
  }
  return quoted + "\"";
}

DictSession::DictSession(Dictionary& dictionary, const ServerFacts& facts,
                         const ServerLimits& limits, std::string msg_id)
    : dictionary_(dictionary), facts_(facts), limits_(limits), msg_id_(std::move(msg_id)) {}

std::string DictSession::banner() const {
  return status_line(220, facts_.host_name + " orzu " + facts_.version + " <mime> " + msg_id_);
}

DictReply DictSession::answer(const DictLine& line) {
  if (line.too_long) return syntax_error();
  return answer(std::string_view(line.text));
}

DictReply DictSession::answer(std::string_view line) {
  // This check and the next come before the parse, so the parser meets only valid UTF-8 without
  // NUL bytes. A line that fails both is answered 500.
  if (line.find('\0') != std::string_view::npos) return syntax_error();
  if (first_invalid_utf8_offset(line).has_value()) return parameter_error();
  const DictParse parse = parse_dict_command(line);
  if (parse.error == DictParse::Error::syntax) return syntax_error();
  if (parse.error == DictParse::Error::parameters) return parameter_error();
  // Refers into parse, which lives until the chosen method has returned. The indexes below are not
  // checked: the parser must give two words for define, three for match and one for show_info.
  const std::vector<std::string>& words = parse.command.parameters;
  switch (parse.command.verb) {
    case DictVerb::define:
      return define(words[0], words[1]);
    case DictVerb::match:
      return match(words[0], words[1], words[2]);
    case DictVerb::show_db:
      return show_databases();
    case DictVerb::show_strat:
      return show_strategies();
    case DictVerb::show_info:
      return show_info(words[0]);
    case DictVerb::show_server:
      return show_server();
    case DictVerb::client:
      return dict_status_line(250, "ok");
    case DictVerb::status:
      return dict_status_line(210, "status " + facts_.status_text());
    case DictVerb::help:
      return help();
    case DictVerb::quit: {
      DictReply reply = dict_status_line(221, "bye");
      reply.close = true;
      return reply;
    }
    case DictVerb::option_mime:
      // Stays set for the life of the session, as no verb clears it. The reply to this command is
      // a bare status line and carries no headers.
      mime_ = true;
      return dict_status_line(250, "ok - using MIME headers");
    case DictVerb::unimplemented:
      return dict_status_line(502, "command not implemented");
    case DictVerb::unknown_parameter:
      return dict_status_line(503, "command parameter not implemented");
  }
  // Reached only with a verb value that no case lists.
  return syntax_error();
}

// No value means there is no such database. The id 0 in the first two kinds is only a filler: the
// dictionary reads source_id for Kind::one alone.
std::optional<DatabaseSelection> DictSession::select(
    const std::string& database, const std::vector<DatabaseInfo>& databases) const {
  if (database == "*") return DatabaseSelection{DatabaseSelection::Kind::all, 0};
  if (database == "!") return DatabaseSelection{DatabaseSelection::Kind::first_match, 0};
  const DatabaseInfo* found = find_database(databases, database);
  if (found == nullptr) return std::nullopt;
  return DatabaseSelection{DatabaseSelection::Kind::one, found->source_id};
}

// An LF at the end of the text adds no empty line: "a\n" gives one line and "a\n\n" gives two. An
// empty text gives just the closing dot line, after the headers if MIME is on.
void DictSession::append_text(std::string& out, std::string_view text) const {
  if (mime_) out += kMimeHeaders;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.starts_with('.')) out += '.';
    // A lone CR or a NUL would break the line: left out.
    for (std::size_t kept = 0; kept < line.size();) {
      // The length 2 is given because the set holds a NUL, at which a view made from the bare
      // literal would end.
      std::size_t bad = line.find_first_of(std::string_view("\r\0", 2), kept);
      if (bad == std::string_view::npos) bad = line.size();
      out.append(line.substr(kept, bad - kept));
      // For "a\rb" the pieces "a" and "b" are sent as "ab". With nothing more to drop, bad is the
      // line's size and this steps past it, which ends the loop.
      kept = bad + 1;
    }
    out += "\r\n";
    // When the last line has no LF, end is the text's size, so start goes one past it and the loop
    // ends.
    start = end + 1;
  }
  out += ".\r\n";
}

DictReply DictSession::text_reply(int status, const std::string& first_line,
                                  std::string_view text) const {
  std::string bytes = status_line(status, first_line);
  append_text(bytes, text);
  bytes += status_line(250, "ok");
  return reply_of(status, std::move(bytes));
}

DictReply DictSession::define(const std::string& database, const std::string& word) {
  // Held for the whole method: databases, and the pointers found in it, refer to the list that
  // this pointer keeps alive.
  const Dictionary::DatabaseList listed = dictionary_.database_list();
  const std::vector<DatabaseInfo>& databases = *listed;
  const std::optional<DatabaseSelection> selection = select(database, databases);
  if (!selection.has_value()) return invalid_database();
  // One budget for the whole request, so the limits on size and time cover its items together and
  // not each by itself.
  AnswerBudget budget(limits_.max_answer_bytes, limits_.request_time);
  const LookupResult<DefinitionItem> found = dictionary_.define(*selection, word, budget);
  if (found.items.empty()) {
    // Also the answer when the budget let no item through; cut then tells the log that the search
    // was not complete.
    DictReply reply = no_match();
    reply.cut = found.cut;
    return reply;
  }
  std::string bytes =
      status_line(150, std::to_string(found.items.size()) + " definitions retrieved");
  for (const DefinitionItem& item : found.items) {
    // Null when the id is not in the list: the item is still sent, with "unknown" as its database
    // and an empty description.
    const DatabaseInfo* source = database_of(databases, item.source_id);
    bytes += status_line(151, dict_quoted(item.headword) + " " +
                                  std::string(database_name(databases, item.source_id)) + " " +
                                  dict_quoted(source != nullptr ? source->description : ""));
    append_text(bytes, item.text);
  }
  bytes += status_line(250, "ok");
  // The status is the first code in the bytes, 150, although they end with a 250 line.
  DictReply reply = reply_of(150, std::move(bytes));
  reply.cut = found.cut;
  return reply;
}

DictReply DictSession::match(const std::string& database, const std::string& strategy,
                             const std::string& word) {
  const Dictionary::DatabaseList listed = dictionary_.database_list();
  const std::vector<DatabaseInfo>& databases = *listed;
  const std::optional<DatabaseSelection> selection = select(database, databases);
  // The database is judged before the strategy, so a request with both unknown gets 550 and not
  // 551.
  if (!selection.has_value()) return invalid_database();
  if (!is_strategy(strategy)) {
    return dict_status_line(551, "invalid strategy, use \"SHOW STRAT\" for a list of strategies");
  }
  AnswerBudget budget(limits_.max_answer_bytes, limits_.request_time);
  // The dictionary itself finds nothing for ".", so the default's name goes in its place.
  // Strategies that are not listed were refused above.
  const LookupResult<MatchItem> found = dictionary_.match(
      *selection, strategy == "." ? kDefaultStrategy : std::string_view(strategy), word, budget);
  if (found.items.empty()) {
    DictReply reply = no_match();
    reply.cut = found.cut;
    return reply;
  }
  // Lines end with a bare LF here; append_text turns each into CR LF.
  std::string text;
  for (const MatchItem& item : found.items) {
    text += std::string(database_name(databases, item.source_id)) + " " +
            dict_quoted(item.headword) + "\n";
  }
  DictReply reply = text_reply(152, std::to_string(found.items.size()) + " matches found", text);
  reply.cut = found.cut;
  return reply;
}

DictReply DictSession::show_databases() {
  // The list is empty also when the dictionary file cannot be opened, so that case gets 554 too.
  const std::vector<DatabaseInfo> databases = dictionary_.databases();
  if (databases.empty()) return dict_status_line(554, "no databases present");
  std::string text;
  for (const DatabaseInfo& database : databases) {
    text += database.name + " " + dict_quoted(database.description) + "\n";
  }
  return text_reply(110, std::to_string(databases.size()) + " databases present", text);
}

DictReply DictSession::show_strategies() {
  // The strategies are a fixed table, so the file has to be asked for: without it there would be a
  // list but nothing to match against.
  if (!dictionary_.available()) return dict_status_line(555, "no strategies available");
  std::string text;
  for (const Strategy& strategy : kStrategies) {
    text += std::string(strategy.name) + " " + dict_quoted(strategy.description) + "\n";
  }
  return text_reply(111, std::to_string(std::size(kStrategies)) + " strategies available", text);
}

DictReply DictSession::show_info(const std::string& database) {
  const std::vector<DatabaseInfo> databases = dictionary_.databases();
  // Takes a name only: "*" and "!" select databases for a lookup but name none, so they get 550
  // here.
  const DatabaseInfo* found = find_database(databases, database);
  if (found == nullptr) return invalid_database();
  const std::string text = found->name + ": " + found->description + "\n\nSource number " +
                           std::to_string(found->source_id) + " of the dictionary file " +
                           file_name(dictionary_.path()) + ".\n";
  return text_reply(112, "database information follows", text);
}

DictReply DictSession::show_server() {
  std::string text = "orzu " + facts_.version + ", the Romanian dictionary over DICT\n";
  if (dictionary_.available()) {
    // Counted once per opened file, so repeating the command does not scan the tables again.
    const Dictionary::Counts counts = dictionary_.counts();
    text += "Dictionary: " + file_name(dictionary_.path()) + ", " +
            std::to_string(counts.headwords) + " headwords, " + std::to_string(counts.definitions) +
            " definitions, " + std::to_string(dictionary_.databases().size()) + " databases\n";
  } else {
    text += "Dictionary: not open\n";
  }
  text +=
      "Every inflected form finds its headword; diacritics may be left out or written\n"
      "with cedilla or comma. Strategy \".\" is lev.\n";
  return text_reply(114, "server information follows", text);
}

// Needs no dictionary, so it is answered also while no file is open.
DictReply DictSession::help() {
  static constexpr char kHelp[] =
      "DEFINE database word         -- look up word in database\n"
      "MATCH database strategy word -- match word in database using strategy\n"
      "SHOW DB                      -- list all accessible databases\n"
      "SHOW DATABASES               -- list all accessible databases\n"
      "SHOW STRAT                   -- list available matching strategies\n"
      "SHOW STRATEGIES              -- list available matching strategies\n"
      "SHOW INFO database           -- provide information about the database\n"
      "SHOW SERVER                  -- provide site-specific information\n"
      "OPTION MIME                  -- use MIME headers\n"
      "CLIENT info                  -- identify client to server\n"
      "STATUS                       -- display timing information\n"
      "HELP                         -- display this help information\n"
      "QUIT                         -- terminate connection\n"
      "\n"
      "Databases: a name from SHOW DB, * (all) or ! (the first with a match).\n";
  return text_reply(113, "help text follows", kHelp);
}

}  // namespace orzu::serve
