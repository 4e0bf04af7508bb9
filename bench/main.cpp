// orzu-bench: the product's requests timed against their floor.
//
// For each kind of request, on one warm component object driven through the
// C interface, the median and 99th percentile of a call and the calls per
// second; beside them the same figures for the request's floor (its SQL
// statements stepped bare through SQLite in this process, see
// floor_plans.h) and the ratio of the medians. Then the throughput of 1, 2,
// 4 and 8 threads on one object, on one object per thread, and, for
// comparison, on bare statements with one connection per thread.
//
//   orzu-bench --db FILE [--quick] [--threads 1,2,4,8] [--seconds S]
#include <CLI/CLI.hpp>
#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/component_client.h"
#include "bench/floor_plans.h"
#include "bench/latency.h"
#include "bench/probe_words.h"
#include "bench/report_table.h"
#include "bench/statement_plan.h"
#include "bench/throughput.h"

namespace orzu::bench {
namespace {

struct CommandLine {
  std::string db;
  bool quick = false;
  std::vector<int> threads{1, 2, 4, 8};
  double seconds = 1.0;
  std::string only;  // measure only the kinds whose name holds this text
  bool skip_threads = false;
};

struct RequestKind {
  std::string name;
  std::vector<std::string> texts;
  SearchSwitches switches;
  bool dictionaries = false;          // get_dictionaries instead of search
  bool new_object = false;            // a new object for every call
  std::vector<PlannedRequest> plans;  // one per text
};

struct ConnectionCloser {
  void operator()(sqlite3* connection) const { sqlite3_close(connection); }
};
using Connection = std::unique_ptr<sqlite3, ConnectionCloser>;

std::string cpu_model() {
  std::ifstream cpuinfo("/proc/cpuinfo");
  for (std::string line; std::getline(cpuinfo, line);) {
    if (line.rfind("model name", 0) == 0) {
      const auto colon = line.find(':');
      if (colon != std::string::npos) return line.substr(colon + 2);
    }
  }
  return "unknown";
}

int64_t count_rows(sqlite3* connection, const char* table) {
  sqlite3_stmt* statement =
      prepare_or_throw(connection, std::string("select count(*) from ") + table);
  const int64_t rows =
      sqlite3_step(statement) == SQLITE_ROW ? sqlite3_column_int64(statement, 0) : 0;
  sqlite3_finalize(statement);
  return rows;
}

std::vector<RequestKind> make_request_kinds(const ProbeWords& words, FloorPlanner& planner) {
  const SearchSwitches plain{};
  const SearchSwitches fallback{true, false};
  const SearchSwitches in_bodies{false, true};
  auto kind = [](std::string name, std::vector<std::string> texts, SearchSwitches switches) {
    RequestKind made;
    made.name = std::move(name);
    made.texts = std::move(texts);
    made.switches = switches;
    return made;
  };
  std::vector<RequestKind> kinds;
  kinds.push_back(kind("exact hit", words.exact_hits, plain));
  // The spread of one and the same call, apart from the spread of the words.
  kinds.push_back(kind("exact hit, one word repeated", {words.exact_hits.front()}, plain));
  kinds.push_back(kind("exact miss", words.exact_misses, plain));
  kinds.push_back(kind("hit after retry without diacritics", words.retry_hits, plain));
  kinds.push_back(kind("approximate, scan (4 letters)", words.scan_typos, fallback));
  kinds.push_back(kind("approximate, trigram (longer)", words.trigram_typos, fallback));
  kinds.push_back(kind("in definitions: one word", words.one_words, in_bodies));
  kinds.push_back(kind("in definitions: two words", words.word_pairs, in_bodies));
  kinds.push_back(kind("in definitions: common word '" + words.common_word + "'",
                       {words.common_word}, in_bodies));
  kinds.push_back(kind("get_dictionaries", {""}, plain));
  kinds.back().dictionaries = true;
  kinds.push_back(kind("first request of a new object", words.exact_hits, plain));
  kinds.back().new_object = true;
  for (RequestKind& kind : kinds) {
    for (const std::string& text : kind.texts) {
      if (kind.dictionaries) {
        kind.plans.push_back(planner.source_list());
      } else if (kind.switches.search_definitions) {
        kind.plans.push_back(planner.definition_text_search(text));
      } else {
        kind.plans.push_back(planner.headword_search(text, kind.switches.similar_fallback));
      }
    }
  }
  return kinds;
}

std::size_t product_items(const ComponentClient& client, const RequestKind& kind,
                          const std::string& text) {
  if (kind.dictionaries) {
    const std::string answer = client.get_dictionaries();
    return static_cast<std::size_t>(std::count(answer.begin(), answer.end(), '\n'));
  }
  return answer_items(client.search(text, kind.switches));
}

// The product must answer what the floor found; otherwise the floor is not
// that request's floor and the ratio means nothing.
int check_answers(const ComponentClient& client, const RequestKind& kind) {
  int mismatches = 0;
  for (std::size_t i = 0; i < kind.texts.size(); ++i) {
    const std::size_t items = product_items(client, kind, kind.texts[i]);
    if (items != kind.plans[i].definitions) {
      if (mismatches++ < 3) {
        std::cerr << "note: " << kind.name << " '" << kind.texts[i] << "': the product answers "
                  << items << " items, the floor's statements find " << kind.plans[i].definitions
                  << "\n";
      }
    }
  }
  return mismatches;
}

LatencySummary measure_product(const ComponentClient& client, const RequestKind& kind,
                               const Budget& budget) {
  const std::size_t n = kind.texts.size();
  return measure(
      [&](std::size_t i) {
        const std::string& text = kind.texts[i % n];
        if (kind.new_object) {
          ComponentClient fresh;
          fresh.search(text, kind.switches);
        } else if (kind.dictionaries) {
          client.get_dictionaries();
        } else {
          client.search(text, kind.switches);
        }
      },
      budget);
}

LatencySummary measure_floor(BareRunner& runner, const std::string& db, const RequestKind& kind,
                             RunMode mode, const Budget& budget) {
  const std::size_t n = kind.plans.size();
  return measure(
      [&](std::size_t i) {
        if (kind.new_object) {
          Connection fresh(open_like_product(db));
          BareRunner fresh_runner(fresh.get());
          fresh_runner.run(kind.plans[i % n].plan, RunMode::prepare_per_call);
        } else {
          runner.run(kind.plans[i % n].plan, mode);
        }
      },
      budget);
}

void measure_requests(const CommandLine& options, const std::vector<RequestKind>& kinds,
                      sqlite3* floor_connection, ReportTable& table) {
  table.add_row({"request", "items", "median", "p99", "calls/s", "floor median", "floor p99",
                 "floor calls/s", "ratio", "floor, prepare per call", "floor, one transaction"});
  const ComponentClient client;
  BareRunner runner(floor_connection);
  for (const RequestKind& kind : kinds) {
    if (kind.name.find(options.only) == std::string::npos) continue;
    std::cerr << "measuring: " << kind.name << "\n";
    // Warm both sides with every text once, and check the answers.
    const int mismatches = check_answers(client, kind);
    for (const PlannedRequest& planned : kind.plans) {
      runner.run(planned.plan, RunMode::prepared_once);
    }
    // Every text at least once on each side, so that both medians describe
    // the same mix even for the slow kinds.
    Budget budget;
    budget.seconds = options.quick ? 0 : options.seconds;
    budget.min_calls = options.quick ? 2 : std::max<std::size_t>(11, kind.texts.size());
    budget.max_calls = options.quick ? 3 : 200000;

    const LatencySummary product = measure_product(client, kind, budget);
    const LatencySummary floor =
        measure_floor(runner, options.db, kind, RunMode::prepared_once, budget);
    std::string prepared = "-";
    std::string transaction = "-";
    if (!kind.new_object) {
      Budget variant = budget;
      variant.seconds = budget.seconds / 2;
      prepared = format_duration(
          measure_floor(runner, options.db, kind, RunMode::prepare_per_call, variant)
              .median_seconds);
      transaction =
          format_duration(measure_floor(runner, options.db, kind, RunMode::one_transaction, variant)
                              .median_seconds);
    }
    double items = 0;
    for (const PlannedRequest& planned : kind.plans)
      items += static_cast<double>(planned.definitions);
    items /= static_cast<double>(kind.plans.size());
    table.add_row({kind.name + (mismatches ? " (!)" : ""), format_rate(items),
                   format_duration(product.median_seconds), format_duration(product.p99_seconds),
                   format_rate(product.calls_per_second), format_duration(floor.median_seconds),
                   format_duration(floor.p99_seconds), format_rate(floor.calls_per_second),
                   format_ratio(product.median_seconds, floor.median_seconds), prepared,
                   transaction});
  }
}

void measure_concurrency(const CommandLine& options, const RequestKind& hits, ReportTable& table) {
  const double seconds = options.quick ? 0.2 : std::max(1.0, options.seconds * 2);
  const std::size_t n = hits.texts.size();
  std::atomic<int> failures{0};
  auto search = [&](const ComponentClient& client, int thread, std::size_t i) {
    try {
      client.search(hits.texts[(static_cast<std::size_t>(thread) * 7 + i) % n]);
    } catch (const std::exception&) {
      ++failures;
    }
  };
  auto warm = [&](const ComponentClient& client) {
    for (const std::string& text : hits.texts) client.search(text);
  };

  table.add_section(
      "Exact hits from several threads (calls per second, all threads together; "
      "scaling against one thread)");
  std::vector<std::string> heading{"threads"};
  for (int threads : options.threads) heading.push_back(std::to_string(threads));
  table.add_row(heading);

  std::vector<std::string> shared_row{"one object shared"};
  std::vector<std::string> shared_scaling{"  scaling"};
  std::vector<std::string> own_row{"one object per thread"};
  std::vector<std::string> own_scaling{"  scaling"};
  std::vector<std::string> bare_row{"floor, one connection per thread"};
  std::vector<std::string> bare_scaling{"  scaling"};
  double shared_base = 0, own_base = 0, bare_base = 0;
  for (int threads : options.threads) {
    std::cerr << "measuring: " << threads << " threads\n";
    const ComponentClient shared;
    warm(shared);
    const double shared_rate =
        run_threads(threads, seconds, nullptr, [&](int t, std::size_t i) { search(shared, t, i); });

    std::vector<std::unique_ptr<ComponentClient>> own(static_cast<std::size_t>(threads));
    const double own_rate = run_threads(
        threads, seconds,
        [&](int t) {
          own[static_cast<std::size_t>(t)] = std::make_unique<ComponentClient>();
          warm(*own[static_cast<std::size_t>(t)]);
        },
        [&](int t, std::size_t i) { search(*own[static_cast<std::size_t>(t)], t, i); });
    own.clear();

    std::vector<Connection> connections(static_cast<std::size_t>(threads));
    std::vector<std::unique_ptr<BareRunner>> runners(static_cast<std::size_t>(threads));
    const double bare_rate = run_threads(
        threads, seconds,
        [&](int t) {
          const auto k = static_cast<std::size_t>(t);
          connections[k].reset(open_like_product(options.db));
          runners[k] = std::make_unique<BareRunner>(connections[k].get());
          for (const PlannedRequest& planned : hits.plans)
            runners[k]->run(planned.plan, RunMode::prepared_once);
        },
        [&](int t, std::size_t i) {
          runners[static_cast<std::size_t>(t)]->run(
              hits.plans[(static_cast<std::size_t>(t) * 7 + i) % n].plan, RunMode::prepared_once);
        });
    runners.clear();
    connections.clear();

    if (shared_base == 0) {
      shared_base = shared_rate;
      own_base = own_rate;
      bare_base = bare_rate;
    }
    shared_row.push_back(format_rate(shared_rate));
    shared_scaling.push_back(format_ratio(shared_rate, shared_base));
    own_row.push_back(format_rate(own_rate));
    own_scaling.push_back(format_ratio(own_rate, own_base));
    bare_row.push_back(format_rate(bare_rate));
    bare_scaling.push_back(format_ratio(bare_rate, bare_base));
  }
  for (auto* row :
       {&shared_row, &shared_scaling, &own_row, &own_scaling, &bare_row, &bare_scaling}) {
    table.add_row(*row);
  }
  if (failures > 0) std::cerr << "note: " << failures << " calls failed during the thread runs\n";
}

int run(const CommandLine& options) {
  if (!std::filesystem::exists(options.db)) {
    std::cerr << "orzu-bench: no database at " << options.db << "\n";
    return 1;
  }
  set_database_path(options.db);
  const Connection floor_connection(open_like_product(options.db));

  std::cout << "orzu-bench on " << options.db << ": " << count_rows(floor_connection.get(), "lexem")
            << " forms, " << count_rows(floor_connection.get(), "definition") << " definitions, "
            << count_rows(floor_connection.get(), "defindex") << " word positions\n"
            << "machine: " << std::thread::hardware_concurrency() << " threads, " << cpu_model()
            << "; SQLite " << sqlite3_libversion() << (options.quick ? "; quick run" : "") << "\n";

  std::cerr << "choosing probe words\n";
  const ProbeWords words = choose_probe_words(floor_connection.get(), options.quick ? 8 : 64);
  std::cerr << "planning the floors\n";
  FloorPlanner planner(floor_connection.get());
  const std::vector<RequestKind> kinds = make_request_kinds(words, planner);

  ReportTable table;
  measure_requests(options, kinds, floor_connection.get(), table);
  if (!options.skip_threads) measure_concurrency(options, kinds.front(), table);
  std::cout << '\n';
  table.print(std::cout);
  std::cout << "\nfloor: the request's SQL statements with the same parameters, stepped bare "
               "through SQLite in this process (prepared once); the approximate scan's floor "
               "calls a no-op function in place of the distance. ratio: median over floor "
               "median. items: answer items per call (definitions, or dictionary lines), on "
               "average. (!): the "
               "product's answer did not match the floor's statements.\n";
  return 0;
}

}  // namespace
}  // namespace orzu::bench

int main(int argc, char** argv) {
  orzu::bench::CommandLine options;
  CLI::App app{
      "Times the component's requests against their floor: the same SQL statements "
      "stepped bare through SQLite."};
  app.add_option("--db", options.db, "dictionary database to measure")->required();
  app.add_flag("--quick", options.quick, "a few calls of each kind, to check that it runs");
  app.add_option("--threads", options.threads, "thread counts of the concurrency runs")
      ->delimiter(',')
      ->capture_default_str();
  app.add_option("--seconds", options.seconds, "time spent on each measurement")
      ->capture_default_str();
  app.add_option("--only", options.only, "measure only the requests whose name holds this text");
  app.add_flag("--skip-threads", options.skip_threads, "leave out the runs with several threads");
  CLI11_PARSE(app, argc, argv);
  try {
    return orzu::bench::run(options);
  } catch (const std::exception& error) {
    std::cerr << "orzu-bench: " << error.what() << "\n";
    return 1;
  }
}
