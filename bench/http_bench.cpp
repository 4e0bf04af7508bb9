// orzu-http-bench: what the HTTP face adds to an exact look-up, in process.
//
//   orzu-http-bench --db FILE [--seconds S] [--targets FILE]
//
// Times, over the same exact-hit words of the dictionary, the search as the
// HTTP face calls it on the server's Dictionary, and the whole answer of
// HttpResponder for /api/search?q=WORD (the target decoded, the parameters
// read, the ETag, the JSON record): the difference is the HTTP layer
// without its socket. --targets writes those request targets, one a line,
// for a load generator (http_bench.sh runs wrk with them).
#include <sqlite3.h>
#include <CLI/CLI.hpp>

#include <cstdio>
#include <fstream>
#include <iostream>

#include "bench/latency.h"
#include "bench/probe_words.h"
#include "front/http/http_responder.h"
#include "front/http/served_dictionary_calls.h"
#include "requests/argument_positions.h"

namespace {

using namespace orzu;

std::string percent_encoded(const std::string& text) {
  std::string encoded;
  for (unsigned char c : text) {
    const bool unreserved = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                            (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' || c == '~';
    if (unreserved) {
      encoded += static_cast<char>(c);
    } else {
      char escape[4];
      std::snprintf(escape, sizeof escape, "%%%02X", c);
      encoded += escape;
    }
  }
  return encoded;
}

std::vector<std::string> exact_hit_words(const std::string& path) {
  sqlite3* connection = nullptr;
  if (sqlite3_open_v2(path.c_str(), &connection, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    sqlite3_close(connection);
    throw std::runtime_error("cannot open " + path);
  }
  std::vector<std::string> words = bench::choose_probe_words(connection, 64).exact_hits;
  sqlite3_close(connection);
  return words;
}

void print_row(const char* what, const bench::LatencySummary& summary) {
  std::printf("%-44s %10.1f %10.1f %12.0f\n", what, summary.median_seconds * 1e6,
              summary.p99_seconds * 1e6, summary.calls_per_second);
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app("orzu-http-bench: what the HTTP face adds to an exact look-up, in process");
  std::string database;
  double seconds = 1.0;
  std::string targets_file;
  app.add_option("--db", database, "The dictionary")->required();
  app.add_option("--seconds", seconds, "Time per measurement (default 1)");
  app.add_option("--targets", targets_file, "Write the request targets here, one a line");
  CLI11_PARSE(app, argc, argv);

  try {
    const std::vector<std::string> words = exact_hit_words(database);
    serve::Dictionary dictionary(database, SearchOptions{});
    const http::ServedDictionaryCalls calls(dictionary);
    http::HttpSettings settings;
    settings.search_defaults = http::search_positions_of(dictionary.defaults());
    const http::HttpResponder responder(calls, settings);

    std::vector<std::string> targets;
    for (const std::string& word : words)
      targets.push_back("/api/search?q=" + percent_encoded(word));
    if (!targets_file.empty()) {
      std::ofstream out(targets_file);
      for (const std::string& target : targets) out << target << '\n';
    }

    const bench::Budget budget{20, 2000000, seconds};
    // Warm the pool and the pages first, as a running server is.
    for (const std::string& target : targets) responder.respond({"GET", target, "", ""});

    const bench::LatencySummary search = bench::measure(
        [&](std::size_t i) {
          std::vector<cli::PositionValue> positions = settings.search_defaults;
          positions[kSearchTextPosition] = words[i % words.size()];
          if (!calls.search(positions, false).answered()) std::abort();
        },
        budget);
    const bench::LatencySummary answered = bench::measure(
        [&](std::size_t i) {
          if (responder.respond({"GET", targets[i % targets.size()], "", ""}).status != 200) {
            std::abort();
          }
        },
        budget);

    std::printf("%zu exact-hit words of %s\n", words.size(), database.c_str());
    std::printf("%-44s %10s %10s %12s\n", "in process", "median us", "p99 us", "per second");
    print_row("search on the server's Dictionary", search);
    print_row("HttpResponder: /api/search?q=WORD", answered);
    std::printf("%-44s %10.1f\n", "the HTTP layer without its socket (median)",
                (answered.median_seconds - search.median_seconds) * 1e6);
  } catch (const std::exception& error) {
    std::cerr << "orzu-http-bench: " << error.what() << '\n';
    return 1;
  }
  return 0;
}
