/*
 * Turns the command line of `orzu serve` into settings and runs the server from them.
 * parse_serve_command() binds the options to a ServeSettings and to a Values holder for texts that
 * need converting, then converts those after the parse. run_serve() builds the dictionary, binds
 * the listeners, writes the port file and the startup line, and only then enters the core's loop,
 * which it leaves when the server stops. serve_main() joins the two and maps their outcomes to
 * exit statuses. The order matters in both halves: defaults are set before the options are
 * registered, since the help texts read them, and addresses are bound before they are announced.
 */
#include "front/serve/serve_command.h"

#include <CLI/CLI.hpp>

#include <boost/asio/ip/address.hpp>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>

#include <velmoraorzu/velmoraorzu.h>
#include "front/http/http_protocol.h"
#include "front/serve/default_dictionary_path.h"
#include "front/serve/dict_protocol.h"
#include "front/serve/dictionary.h"
#include "front/serve/request_log.h"
#include "front/serve/server_core.h"
#include "text/ascii.h"

namespace orzu::serve {
namespace {

constexpr int kExitUsage = 2;
constexpr int kExitInternalError = 3;

const std::string kServeFooter = R"(
Answers DICT clients (dict, GoldenDict, editor plug-ins) from the
dictionary file: one database per dictionary source (SHOW DB), plus * (all)
and ! (the first with a match); MATCH strategies exact, prefix, lev, re,
word and . (lev). The answer options are the defaults of every request, as
'orzu search' reads them.

--listen takes ADDR:PORT or [IPV6ADDR]:PORT and may be repeated; the default
is 127.0.0.1:2628. Binding beyond loopback is the administrator's choice.

HTTP (--http ADDR:PORT, repeatable; default 127.0.0.1:8080): the search page
at /, the JSON API at /api/search?q=WORD with the option words of 'orzu
search' as parameters (/api/openapi.json describes it), /api/dictionaries
and /healthz. With neither --listen nor --http both faces listen on their
defaults; with either, only the addresses given.

Signals: SIGTERM or SIGINT stop accepting, finish the answers under way and
exit 0; SIGHUP reopens the dictionary file (requests already running finish
on the old one). One log line per request goes to standard error (time,
client, command, status, microseconds) unless --quiet.

Exit status: 0 stopped by a signal; 2 a usage error or an address that
cannot be bound; 3 an internal error.
)";

// The answer options: the same names, words and defaults as `orzu search`.
struct WordOption {
  // One option whose value is a word from a fixed set. The set itself is not repeated here:
  // add_answer_options() reads it from the SearchOptionField that `field` names.
  const char* flag;
  const char* field;
  const char* description;
};
// Each field name must be one that search_option_field() knows and must stand for a std::string
// member, because word_field() dereferences the result and takes the string alternative without a
// check.
constexpr WordOption kWordOptions[] = {
    {"--order", "result_order", "Order: exact headwords first, or by dictionary"},
    {"--accented-match", "accented_query_match", "Matching of a word with diacritics"},
    {"--plain-match", "plain_query_match", "Matching of a word without diacritics"},
    {"--alphabet", "alphabet", "Letters with diacritics in the output: all, Romanian only, or none"},
    {"--diacritics", "diacritic_form", "Romanian s and t written with cedilla or comma below"},
    {"--source-label", "source_label", "How the dictionary of each definition is named"},
    {"--abbreviations", "abbreviations", "Abbreviations kept as written, expanded, or removed"},
};
// A kind is turned into a field name by putting "truncate_" before it, so each entry needs a bool
// field of that name. A new kind must also be added to the list of accepted words at --truncate,
// which names the entries by index.
constexpr std::string_view kTruncateKinds[] = {"simple", "wildcards", "regex", "similar",
                                               "fulltext"};

// The addresses served when neither --listen nor --http is given.
const ListenAddress kDefaultDictAddress{"127.0.0.1", 2628};
const ListenAddress kDefaultHttpAddress{"127.0.0.1", 8080};

// A help text with the default it names read from the value the option
// starts from, so that the text cannot drift from it. `note`, when given,
// follows the value (", all").
template <typename Value>
std::string with_default(std::string_view description, const Value& value,
                         std::string_view note = {}) {
  // A stream takes strings, integers and doubles alike and prints a double without trailing zeros:
  // 300.0 reads as "300", where std::to_string would give "300.000000".
  std::ostringstream text;
  text << description << " (default " << value << note << ")";
  return text.str();
}

// Adds no brackets, so it suits the IPv4 defaults it is used for; the overload for endpoints
// handles IPv6.
std::string address_text(const ListenAddress& address) {
  return address.host + ":" + std::to_string(address.port);
}

std::string join(const std::vector<std::string>& words) {
  std::string joined;
  for (const std::string& word : words) joined += (joined.empty() ? "" : ", ") + word;
  return joined;
}

// A CLI11 validator returns an empty string to accept a value and an error message to refuse it.
// The words are captured by copy, because the callers' vectors are gone by the time the command
// line is parsed.
CLI::Validator accepted(const std::vector<std::string>& words) {
  return CLI::Validator(
      [words](std::string& value) -> std::string {
        if (std::find(words.begin(), words.end(), value) != words.end()) return {};
        return "'" + value + "' is not accepted; accepted words: " + join(words);
      },
      "");
}

// Gives a reference into `options`, not a copy, so that CLI11 can store the parsed word straight
// in the settings.
std::string& word_field(SearchOptions& options, std::string_view field) {
  return options.*std::get<std::string SearchOptions::*>(search_option_field(field)->member);
}

// Holds the option values that cannot go into ServeSettings as typed. CLI11 keeps references to
// these members, so the object has to live until the parse is done; parse_serve_command() then
// converts each one.
struct Values {
  std::vector<std::string> listen;
  std::vector<std::string> http;
  std::optional<std::string> source;
  std::vector<std::string> truncate;
  double idle_seconds = 0;
  int64_t spin_microseconds = 0;
};

void add_answer_options(CLI::App& app, ServeSettings& settings, Values& values) {
  for (const WordOption& option : kWordOptions) {
    const SearchOptionField& field = *search_option_field(option.field);
    const std::vector<std::string> words(field.accepted_words.begin(), field.accepted_words.end());
    // Read twice here: its present content is the default shown in the help text, and the parse
    // later overwrites it. Registration must therefore come before parsing, with the settings
    // still untouched.
    std::string& value = word_field(settings.options, option.field);
    app.add_option(option.flag, value,
                   std::string(option.description) + " (" + join(words) + "; default " + value +
                       ")")
        ->type_name("WORD")
        ->check(accepted(words));
  }
  // A fresh object, used just for the defaults that the help texts below quote.
  const SearchOptions defaults;
  app.add_option("--source", values.source,
                 with_default("Only the dictionary with this number or short name",
                              defaults.source_id, ", all"))
      ->type_name("N|NAME");
  // The delimiter splits one argument into several kinds, each checked by itself: "simple,regex"
  // gives two entries. Without allow_extra_args(false) a vector option would also swallow the
  // plain words that follow it.
  app.add_option("--truncate", values.truncate,
                 "Shorten the definitions of these kinds of search, comma-separated")
      ->type_name("KINDS")
      ->delimiter(',')
      ->allow_extra_args(false)
      ->check(accepted({kTruncateKinds[0].data(), kTruncateKinds[1].data(),
                        kTruncateKinds[2].data(), kTruncateKinds[3].data(),
                        kTruncateKinds[4].data()}));
  app.add_option("--truncate-length", settings.options.truncate_length,
                 with_default("Length of a shortened definition, in characters",
                              defaults.truncate_length))
      ->type_name("N");
  app.add_option("--max", settings.options.max_results,
                 with_default("At most N definitions per headword", defaults.max_results,
                              ", no limit"))
      ->type_name("N");
}

void add_server_options(CLI::App& app, ServeSettings& settings, Values& values) {
  app.add_option("--db", settings.database_path,
                 "Dictionary file, in place of VELMORAORZU_DB_PATH")
      ->type_name("PATH");
  // Takes one value for each time the flag is given; repeating the flag adds to the vector. The
  // texts are checked later by parse_listen_address(), not by CLI11.
  app.add_option("--listen", values.listen,
                 with_default("Address to listen on, ADDR:PORT or [ADDR]:PORT; repeatable",
                              address_text(kDefaultDictAddress)))
      ->type_name("ADDR:PORT")
      ->allow_extra_args(false);
  // The range excludes 0, so a zero in the settings can only mean that the option was not given.
  // run_serve() relies on this to pick the number of cores, and does the same for
  // --long-request-threads.
  app.add_option("--threads", settings.threads, "Worker threads (default: the number of cores)")
      ->type_name("N")
      ->check(CLI::Range(1, 1024));
  app.add_option("--long-request-threads", settings.long_request_threads,
                 "Threads for the requests that may take long (regular expressions, word "
                 "searches …), so that they hold up no other connection (default: as --threads)")
      ->type_name("N")
      ->check(CLI::Range(1, 1024));
  // Collected as a plain integer and turned into a duration after the parse. Zero is allowed here,
  // unlike for the thread counts, and means no spinning.
  app.add_option("--spin", values.spin_microseconds,
                 with_default("Microseconds a worker looks for the next request before it sleeps",
                              values.spin_microseconds, "; 0: at once"))
      ->type_name("MICROSECONDS")
      ->check(CLI::Range(0, 100000));
  app.add_flag("--quiet", settings.quiet, "No log line per request");
  app.add_option("--port-file", settings.port_file,
                 "Write the bound addresses to FILE, one 'ADDR PORT' line each")
      ->type_name("FILE");
  app.add_option("--max-connections", settings.limits.max_connections,
                 with_default("Connections at once; one more is answered 420 and closed",
                              settings.limits.max_connections))
      ->type_name("N")
      ->check(CLI::Range(1, 1000000));
  // The lower bound is one millisecond, the unit the value is converted to, so an accepted timeout
  // does not round down to zero. The upper bound is one day.
  app.add_option("--idle-timeout", values.idle_seconds,
                 with_default("Seconds a client may neither send nor read before it is closed",
                              values.idle_seconds))
      ->type_name("SECONDS")
      ->check(CLI::Range(0.001, 86400.0));
  app.add_option("--request-time", settings.limits.request_time,
                 with_default("Milliseconds of work per request; the answer is cut there",
                              settings.limits.request_time.count()))
      ->type_name("MS");
  // CLI::Range deduces one type from both bounds, so both are written as std::size_t; the limits
  // run from 1 KiB to 1 GiB.
  app.add_option("--max-answer-bytes", settings.limits.max_answer_bytes,
                 with_default("Bytes of one answer; the items past it are left out",
                              settings.limits.max_answer_bytes))
      ->type_name("N")
      ->check(CLI::Range(std::size_t{1024}, std::size_t{1} << 30));
  app.add_option("--max-queued-bytes", settings.limits.max_queued_bytes,
                 with_default("Bytes answered but not yet read that a connection holds",
                              settings.limits.max_queued_bytes))
      ->type_name("N")
      ->check(CLI::Range(std::size_t{1024}, std::size_t{1} << 30));
}

// Apart from --http, whose texts are parsed into addresses afterwards, these options write
// directly into settings.http and settings.http_limits, so the defaults in the help are the values
// already there.
void add_http_options(CLI::App& app, ServeSettings& settings, Values& values) {
  app.add_option("--http", values.http,
                 with_default("HTTP address, ADDR:PORT or [ADDR]:PORT; repeatable",
                              address_text(kDefaultHttpAddress)))
      ->type_name("ADDR:PORT")
      ->allow_extra_args(false);
  app.add_option("--cors-origin", settings.http.cors_origins,
                 "An origin (scheme://host[:port]) whose pages may call the API; repeatable")
      ->type_name("ORIGIN")
      ->allow_extra_args(false);
  app.add_flag("--allow-raw", settings.http.allow_raw,
               "Accept raw=1 on /api/search (the engine's query forms)");
  app.add_option("--http-max-query-bytes", settings.http.max_query_bytes,
                 with_default("Bytes of the text q; longer is answered 414",
                              settings.http.max_query_bytes))
      ->type_name("N")
      ->check(CLI::Range(std::size_t{1}, std::size_t{1} << 20));
  app.add_option("--http-max-target-bytes", settings.http_limits.max_target_bytes,
                 with_default("Bytes of the request target; longer is answered 414",
                              settings.http_limits.max_target_bytes))
      ->type_name("N")
      ->check(CLI::Range(std::size_t{64}, std::size_t{1} << 20));
  app.add_option("--http-max-header-bytes", settings.http_limits.max_header_bytes,
                 with_default("Bytes of the request's header beyond its target; more is "
                              "answered 431",
                              settings.http_limits.max_header_bytes))
      ->type_name("N")
      ->check(CLI::Range(std::size_t{256}, std::size_t{1} << 20));
  // One limit covers reading a request, waiting on a kept-alive connection and writing the answer.
  // It may be at most one hour, 3600000 ms.
  app.add_option("--http-request-timeout", settings.http_limits.request_timeout,
                 with_default("Milliseconds to read one request (or wait for it on a kept-alive "
                              "connection) and to write its answer; then the connection is closed",
                              settings.http_limits.request_timeout.count()))
      ->type_name("MS")
      ->check(CLI::Range(1, 3600000));
}

// Accepts the text only if the number takes up all of it and fits in 32 bits. "12" and "-3" pass;
// "12a", "+5", " 7", the empty text and 2147483648 give nullopt.
std::optional<int32_t> whole_number(const std::string& text) {
  int32_t number = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return number;
}

// Leaves parse.settings empty, which is how serve_main() knows that it must print and return
// instead of running.
ServeParse usage_error(const std::string& message) {
  ServeParse parse;
  parse.exit_status = kExitUsage;
  parse.error_message = "orzu serve: " + message + "\nRun 'orzu serve --help' for the options.\n";
  return parse;
}

// The source_id of --source NAME among the dictionary's databases; an
// error message when there is none.
std::optional<std::string> resolve_source(Dictionary& dictionary, const std::string& name,
                                          int32_t& source_id) {
  std::string listed;
  // The first name that matches wins, and source_id is written only then. The names passed over
  // are gathered for the message. A dictionary that did not open lists no databases, so the
  // message ends in "none" and a --source NAME stops the start, while a --source number is not
  // looked up here.
  for (const DatabaseInfo& database : dictionary.databases()) {
    if (equals_ignoring_ascii_case(database.name, name)) {
      source_id = database.source_id;
      return std::nullopt;
    }
    listed += " " + database.name;
  }
  return "--source: '" + name + "' is not a database of the dictionary; they are:" +
         (listed.empty() ? std::string(" none") : listed);
}

// This form of make_address throws on a malformed host; the hosts that reach it are the built-in
// defaults or have passed parse_listen_address().
boost::asio::ip::tcp::endpoint endpoint_of(const ListenAddress& address) {
  return {boost::asio::ip::make_address(address.host), address.port};
}

// Puts IPv6 hosts in brackets, as in "[::1]:2628", so that the last colon is the one before the
// port and the text can be split there again.
std::string address_text(const boost::asio::ip::tcp::endpoint& endpoint) {
  const std::string host = endpoint.address().to_string();
  return (endpoint.address().is_v6() ? "[" + host + "]" : host) + ":" +
         std::to_string(endpoint.port());
}

}  // namespace

std::optional<ListenAddress> parse_listen_address(const std::string& text) {
  // The split is at the last colon, since an IPv6 host has colons of its own: "[::1]:2628" gives
  // the host "[::1]" and the port "2628". A text without a colon or with nothing after it is
  // refused.
  const std::size_t colon = text.rfind(':');
  if (colon == std::string::npos || colon + 1 == text.size()) return std::nullopt;
  std::string host = text.substr(0, colon);
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') {
    // The host is kept without brackets, the form make_address reads.
    host = host.substr(1, host.size() - 2);
  } else if (host.find(':') != std::string::npos) {
    return std::nullopt;  // an IPv6 address needs its brackets
  }
  const std::string port_text = text.substr(colon + 1);
  const std::optional<int32_t> port = whole_number(port_text);
  // Port 0 is let through; by socket convention it asks the system for a free port. 65536 is
  // refused here, before the cast to unsigned short could wrap it to 0.
  if (!port.has_value() || *port < 0 || *port > 65535) return std::nullopt;
  // The overload with an error code reports a bad host instead of throwing. It parses numeric
  // addresses and does not resolve names, so "localhost:2628" is refused, and so is ":2628" with
  // its empty host.
  boost::system::error_code error;
  boost::asio::ip::make_address(host, error);
  if (error) return std::nullopt;
  return ListenAddress{host, static_cast<unsigned short>(*port)};
}

ServeParse parse_serve_command(int argc, const char* const* argv) {
  ServeSettings settings;
  Values values;
  // These two must be filled before the options are registered: add_server_options() copies them
  // into the help texts, and they remain the values when the flags are absent.
  values.idle_seconds =
      std::chrono::duration<double>(settings.limits.idle_timeout).count();
  values.spin_microseconds = settings.spin.count();
  CLI::App app("orzu serve: the Romanian dictionary as a DICT server (RFC 2229).", "orzu serve");
  app.footer(kServeFooter);
  add_server_options(app, settings, values);
  add_answer_options(app, settings, values);
  add_http_options(app, settings, values);
  try {
    // argv[1] is "serve".
    std::vector<std::string> arguments;
    // CLI11's parse of a vector expects the arguments in reverse order, as it takes them from the
    // back. "orzu serve --db x" becomes {"x", "--db"}.
    for (int i = argc - 1; i >= 2; --i) arguments.emplace_back(argv[i]);
    app.parse(arguments);
  } catch (const CLI::CallForHelp&) {
    // CallForHelp is itself a ParseError, so its handler has to stay ahead of the general one, or
    // a request for help would end as a usage error.
    ServeParse parse;
    parse.help_text = app.help();
    return parse;
  } catch (const CLI::ParseError& error) {
    return usage_error(error.what());
  }
  // The addresses are checked after the parse so that a bad one is reported with its flag and the
  // accepted forms. The first bad address ends the parse.
  for (const std::string& text : values.listen) {
    const std::optional<ListenAddress> address = parse_listen_address(text);
    if (!address.has_value()) {
      return usage_error("--listen: '" + text + "' is not ADDR:PORT or [IPV6ADDR]:PORT");
    }
    settings.listen.push_back(*address);
  }
  for (const std::string& text : values.http) {
    const std::optional<ListenAddress> address = parse_listen_address(text);
    if (!address.has_value()) {
      return usage_error("--http: '" + text + "' is not ADDR:PORT or [IPV6ADDR]:PORT");
    }
    settings.http_listen.push_back(*address);
  }
  // Both lists must be empty for the defaults to apply: with --http alone, no DICT listener is
  // added.
  if (settings.listen.empty() && settings.http_listen.empty()) {
    settings.listen.push_back(kDefaultDictAddress);
    settings.http_listen.push_back(kDefaultHttpAddress);
  }
  if (settings.database_path.has_value() && settings.database_path->empty()) {
    return usage_error("--db: the path is empty");
  }
  if (values.source.has_value()) {
    // A whole number is taken as the source id at once. Other text is a short name, which needs
    // the open dictionary, so it is kept for run_serve() to resolve. Text such as "12a" counts as
    // a name.
    if (const std::optional<int32_t> number = whole_number(*values.source)) {
      settings.options.source_id = *number;
    } else {
      settings.source_name = values.source;
    }
  }
  for (const std::string& kind : values.truncate) {
    // "regex" becomes "truncate_regex". The validator has already limited the kinds to the known
    // ones, and naming a kind twice just sets the same flag again.
    const SearchOptionField* field = search_option_field("truncate_" + kind);
    settings.options.*std::get<bool SearchOptions::*>(field->member) = true;
  }
  // The cast drops what is below a millisecond: 1.5 seconds gives 1500 ms, and 0.0015 gives 1 ms.
  settings.limits.idle_timeout = std::chrono::milliseconds(
      static_cast<int64_t>(values.idle_seconds * 1000.0));
  settings.spin = std::chrono::microseconds(values.spin_microseconds);
  ServeParse parse;
  parse.settings = std::move(settings);
  return parse;
}

int run_serve(const ServeSettings& settings, std::ostream& err) {
  // A copy, because the settings are const and source_id may still have to be filled in from the
  // source's name.
  SearchOptions options = settings.options;
  // Captures `options` by reference, so a second call builds a dictionary with the source id
  // resolved in between. Without --db the path comes from default_dictionary_path, which is asked
  // at each open.
  const auto make_dictionary = [&] {
    return settings.database_path.has_value()
               ? std::make_shared<Dictionary>(*settings.database_path, options)
               : std::make_shared<Dictionary>(default_dictionary_path, options);
  };
  auto dictionary = make_dictionary();
  // The first dictionary is built without a source filter, so its databases() can list the names
  // to search. A Dictionary's default options are fixed when it is constructed, so applying the id
  // found takes a second object, which replaces the first before the core gets it.
  if (settings.source_name.has_value()) {
    int32_t source_id = 0;
    if (const std::optional<std::string> error =
            resolve_source(*dictionary, *settings.source_name, source_id)) {
      err << "orzu serve: " << *error << '\n';
      return kExitUsage;
    }
    options.source_id = source_id;
    dictionary = make_dictionary();
  }
  // Declared before the core, which is given a reference to it, so it is destroyed after the core;
  // its destructor writes the lines still gathered.
  RequestLog log(err, settings.quiet);
  ServerCore core(dictionary, settings.limits, log);
  auto protocol = std::make_shared<DictProtocol>(core);
  std::vector<std::string> bound, bound_http;
  // Adds one listener and records its address, or prints why it could not and returns false. Only
  // Boost system errors are handled here; another exception reaches serve_main() and ends in
  // status 3.
  const auto listen = [&](const ListenAddress& address, std::shared_ptr<Protocol> face,
                          std::vector<std::string>& into) {
    try {
      // Records the endpoint that add_listener() returns, not the address asked for.
      into.push_back(address_text(core.add_listener(endpoint_of(address), std::move(face))));
      return true;
    } catch (const boost::system::system_error& error) {
      err << "orzu serve: cannot listen on " << address.host << ":" << address.port << ": "
          << error.code().message() << '\n';
      return false;
    }
  };
  // One address that fails ends the start with status 2, even when earlier ones were bound. The
  // listeners share a single protocol object.
  for (const ListenAddress& address : settings.listen) {
    if (!listen(address, protocol, bound)) return kExitUsage;
  }
  // The HTTP protocol object is made only when there is an address to serve it on.
  if (!settings.http_listen.empty()) {
    auto http_face = std::make_shared<http::HttpProtocol>(core, settings.http, settings.http_limits);
    for (const ListenAddress& address : settings.http_listen) {
      if (!listen(address, http_face, bound_http)) return kExitUsage;
    }
  }
  if (settings.port_file.has_value()) {
    // Written beside and renamed, so that a reader never sees half of it.
    const std::string staged = *settings.port_file + ".new";
    {
      // The inner block closes the stream before the rename, so the buffered lines are in the file
      // when it takes its final name.
      std::ofstream file(staged);
      for (const std::string& address : bound) {
        const std::size_t colon = address.rfind(':');
        file << address.substr(0, colon) << ' ' << address.substr(colon + 1) << '\n';
      }
    }
    std::rename(staged.c_str(), settings.port_file->c_str());
  }
  std::string startup = "orzu serve " + std::string(velmoraorzu_version()) + ":";
  if (!bound.empty()) startup += " DICT on";
  for (const std::string& address : bound) startup += " " + address;
  if (!bound.empty() && !bound_http.empty()) startup += ";";
  if (!bound_http.empty()) startup += " HTTP on";
  for (const std::string& address : bound_http) startup += " http://" + address;
  // Done before the core runs, so the loading is not charged to a request. A failure does not stop
  // the server: the reason goes into the startup line and the listeners are served all the same.
  if (dictionary->prepare()) {
    const Dictionary::Counts counts = dictionary->counts();
    startup += "; dictionary " + dictionary->path() + ": " + std::to_string(counts.headwords) +
               " headwords, " + std::to_string(counts.definitions) + " definitions, " +
               std::to_string(dictionary->databases().size()) + " databases";
  } else {
    startup += "; " + dictionary->open_error();
  }
  // hardware_concurrency() may return 0 when the number is unknown; max() then gives one thread.
  // The 1u matches its unsigned return type, which std::max requires.
  const std::size_t threads =
      settings.threads != 0 ? settings.threads : std::max(1u, std::thread::hardware_concurrency());
  // Falls back to the count resolved above, not to the raw setting: with --threads 4 alone the
  // long requests get 4 threads as well.
  const std::size_t long_threads =
      settings.long_request_threads != 0 ? settings.long_request_threads : threads;
  // Written with note(), so --quiet does not drop it. The "-" stands where other lines have the
  // client's address.
  log.note("-", startup + "; " + std::to_string(threads) + " threads, " +
                    std::to_string(long_threads) + " for long requests");
  // Blocks while the server runs; the line and the exit status 0 below are reached only once it
  // returns normally.
  core.run(ServerThreads{threads, long_threads, settings.spin});
  log.note("-", "stopped");
  return 0;
}

int serve_main(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
  const ServeParse parse = parse_serve_command(argc, argv);
  // Help and usage errors both arrive here without settings. Each fills just one of the two texts,
  // so both can be written without asking which case it is.
  if (!parse.settings.has_value()) {
    out << parse.help_text;
    err << parse.error_message;
    return parse.exit_status;
  }
  // What run_serve() does not handle itself becomes a message and status 3, which keeps internal
  // errors apart from the status 2 of a usage or bind error.
  try {
    return run_serve(*parse.settings, err);
  } catch (const std::exception& error) {
    err << "orzu serve: " << error.what() << '\n';
    return kExitInternalError;
  }
}

}  // namespace orzu::serve
