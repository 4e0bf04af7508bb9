// `orzu serve`: the dictionary as a DICT server (RFC 2229).
//
//   orzu serve [--db PATH] [--listen ADDR:PORT]... [--http ADDR:PORT]...
//              [--threads N] [--quiet] [limits] [answer options of `orzu search`]
//
// parse_serve_command reads the command line (argv[0] is the program, argv[1]
// "serve") strictly, as `orzu search` does, into ServeSettings; run_serve
// opens the dictionary, binds every address (DICT on 127.0.0.1:2628 and HTTP
// on 127.0.0.1:8080 when none is given), writes the startup line to err and serves until SIGTERM or
// SIGINT. Exit status: 0 after a stop, 2 a usage error (an address that
// cannot be bound included), 3 an internal error.
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/search_options.h"
#include "front/http/http_limits.h"
#include "front/http/http_responder.h"
#include "front/serve/server_limits.h"

namespace orzu::serve {

struct ListenAddress {
  std::string host;  // an IPv4 or IPv6 address, without brackets
  unsigned short port = 2628;
};

struct ServeSettings {
  std::optional<std::string> database_path;
  std::vector<ListenAddress> listen;
  std::size_t threads = 0;  // 0: the number of cores
  std::size_t long_request_threads = 0;  // 0: as many as threads
  std::chrono::microseconds spin{100};   // see ServerThreads
  bool quiet = false;
  // When set, the bound addresses are written there ("ADDR PORT" lines) once
  // every listener is bound: how a script finds the port of --listen ADDR:0.
  std::optional<std::string> port_file;
  ServerLimits limits;
  SearchOptions options;
  // --source given as a short name, resolved once the dictionary is open.
  std::optional<std::string> source_name;
  // The HTTP face (front/http/): its addresses (--http), what it accepts
  // (--cors-origin, --allow-raw, --http-max-query-bytes) and its limits.
  // With neither --listen nor --http, both faces listen on their defaults.
  std::vector<ListenAddress> http_listen;
  http::HttpSettings http;
  http::TransportLimits http_limits;
};

struct ServeParse {
  std::optional<ServeSettings> settings;
  int exit_status = 0;
  std::string help_text;
  std::string error_message;
};

ServeParse parse_serve_command(int argc, const char* const* argv);

// "ADDR:PORT", "[V6ADDR]:PORT"; nullopt when it is neither.
std::optional<ListenAddress> parse_listen_address(const std::string& text);

int run_serve(const ServeSettings& settings, std::ostream& err);

// parse_serve_command then run_serve; what `orzu serve` runs.
int serve_main(int argc, const char* const* argv, std::ostream& out, std::ostream& err);

}  // namespace orzu::serve
