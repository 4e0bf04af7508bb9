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
#include "bench/memory_probe.h"
#include "bench/probe_words.h"
#include "bench/report_table.h"
#include "bench/statement_plan.h"
#include "bench/throughput.h"
#include "bench/writer_latency.h"

namespace orzu::bench {
namespace {

struct CommandLine {
  std::string db;
  bool quick = false;
  std::vector<int> threads{1, 2, 4, 8};
  double seconds = 1.0;
  std::string only;  // measure only the kinds whose name holds this text
  bool skip_threads = false;
  std::vector<int> memory_objects{1, 2, 4, 8};
  bool skip_memory = false;
  bool skip_writer = false;
  bool skip_cold = false;
  // The child's side of a memory, cold-start or writer measurement
  // (memory_probe.h, writer_latency.h).
  int memory_probe = 0;
  int probe_threads = 1;
  std::string workload;
  std::string cold_probe;
  int writer_probe = 0;
};

struct RequestKind {
  std::string name;
  std::vector<std::string> texts;
  SearchSwitches switches;
  bool dictionaries = false;          // get_dictionaries instead of search
  bool new_object = false;            // a new object for every call
  bool without_neighbours = false;    // on the copy without the neighbour table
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

std::vector<RequestKind> make_request_kinds(const ProbeWords& words, FloorPlanner& planner,
                                            FloorPlanner& planner_without, bool neighbour_table) {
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
  kinds.back().without_neighbours = true;
  if (neighbour_table) {
    kinds.push_back(kind("approximate, neighbour table (4 letters)", words.scan_typos, fallback));
    kinds.push_back(
        kind("approximate, neighbour table (2-4 letters)", words.short_typos, fallback));
  }
  kinds.push_back(kind("approximate, trigram (longer)", words.trigram_typos, fallback));
  kinds.push_back(kind("approximate, trigram (5-8 letters)", words.short_trigram_typos, fallback));
  kinds.push_back(kind("in definitions: one word", words.one_words, in_bodies));
  kinds.push_back(kind("in definitions: two words", words.word_pairs, in_bodies));
  kinds.push_back(kind("in definitions: common word '" + words.common_word + "'",
                       {words.common_word}, in_bodies));
  kinds.push_back(kind("get_dictionaries", {""}, plain));
  kinds.back().dictionaries = true;
  kinds.push_back(kind("first request of a new object", words.exact_hits, plain));
  kinds.back().new_object = true;
  for (RequestKind& kind : kinds) {
    FloorPlanner& on = kind.without_neighbours ? planner_without : planner;
    for (const std::string& text : kind.texts) {
      if (kind.dictionaries) {
        kind.plans.push_back(on.source_list());
      } else if (kind.switches.search_definitions) {
        kind.plans.push_back(on.definition_text_search(text));
      } else {
        kind.plans.push_back(on.headword_search(text, kind.switches.similar_fallback));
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
          fresh.search_in_place(text, kind.switches);
        } else if (kind.dictionaries) {
          client.get_dictionaries_in_place();
        } else {
          client.search_in_place(text, kind.switches);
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

// The databases of a run: the one named, and the one without the neighbour
// table (a copy, or the same file when it has no table).
struct Databases {
  std::string with_neighbours;
  std::string without_neighbours;
};

void measure_requests(const CommandLine& options, const std::vector<RequestKind>& kinds,
                      const Databases& databases, sqlite3* floor_connection, sqlite3* floor_without,
                      ReportTable& table) {
  table.add_row({"request", "items", "median", "p99", "calls/s", "floor median", "floor p99",
                 "floor calls/s", "ratio", "floor, prepare per call", "floor, one transaction",
                 "against one transaction"});
  const ComponentClient main_client;
  const ComponentClient client_without(databases.without_neighbours);
  BareRunner main_runner(floor_connection);
  BareRunner runner_without(floor_without);
  for (const RequestKind& kind : kinds) {
    if (kind.name.find(options.only) == std::string::npos) continue;
    std::cerr << "measuring: " << kind.name << "\n";
    const ComponentClient& client = kind.without_neighbours ? client_without : main_client;
    BareRunner& runner = kind.without_neighbours ? runner_without : main_runner;
    const std::string& db =
        kind.without_neighbours ? databases.without_neighbours : databases.with_neighbours;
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
    const LatencySummary floor = measure_floor(runner, db, kind, RunMode::prepared_once, budget);
    std::string prepared = "-";
    std::string transaction = "-";
    std::string against_transaction = "-";
    if (!kind.new_object) {
      Budget variant = budget;
      variant.seconds = budget.seconds / 2;
      prepared = format_duration(
          measure_floor(runner, db, kind, RunMode::prepare_per_call, variant).median_seconds);
      const double one_transaction =
          measure_floor(runner, db, kind, RunMode::one_transaction, variant).median_seconds;
      transaction = format_duration(one_transaction);
      against_transaction = format_ratio(product.median_seconds, one_transaction);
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
                   transaction, against_transaction});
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

// A copy of a dictionary without its neighbour table, beside it, removed when
// the run ends; the pages the table took show what it adds to the file.
class CopyWithoutNeighbours {
 public:
  explicit CopyWithoutNeighbours(const std::string& original)
      : path_(original + ".without-neighbours") {
    std::filesystem::copy_file(original, path_, std::filesystem::copy_options::overwrite_existing);
    sqlite3* connection = nullptr;
    if (sqlite3_open_v2(path_.c_str(), &connection, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
      sqlite3_close(connection);
      throw std::runtime_error("cannot open the copy " + path_);
    }
    const Connection owner(connection);
    const int64_t free_before = pragma_value(connection, "freelist_count");
    char* message = nullptr;
    if (sqlite3_exec(connection,
                     "DROP TRIGGER lexem_neighbour_stale_after_insert;"
                     "DROP TRIGGER lexem_neighbour_stale_after_update;"
                     "DROP TRIGGER lexem_neighbour_stale_after_delete;"
                     "DROP TABLE lexem_neighbour; DROP TABLE lexem_neighbour_valid;",
                     nullptr, nullptr, &message) != SQLITE_OK) {
      const std::string text = message != nullptr ? message : "?";
      sqlite3_free(message);
      throw std::runtime_error("cannot drop the neighbour table of the copy: " + text);
    }
    table_bytes_ = (pragma_value(connection, "freelist_count") - free_before) *
                   pragma_value(connection, "page_size");
  }
  ~CopyWithoutNeighbours() {
    std::error_code ignored;
    std::filesystem::remove(path_, ignored);
  }
  CopyWithoutNeighbours(const CopyWithoutNeighbours&) = delete;
  CopyWithoutNeighbours& operator=(const CopyWithoutNeighbours&) = delete;

  const std::string& path() const { return path_; }
  int64_t table_bytes() const { return table_bytes_; }

 private:
  static int64_t pragma_value(sqlite3* connection, const char* name) {
    sqlite3_stmt* statement = prepare_or_throw(connection, std::string("PRAGMA ") + name);
    const int64_t value =
        sqlite3_step(statement) == SQLITE_ROW ? sqlite3_column_int64(statement, 0) : 0;
    sqlite3_finalize(statement);
    return value;
  }

  std::string path_;
  int64_t table_bytes_ = 0;
};

std::vector<WorkloadCall> mixed_workload(const ProbeWords& words, bool quick) {
  std::vector<WorkloadCall> workload;
  const auto add = [&](const std::vector<std::string>& texts, std::size_t at_most,
                       SearchSwitches switches) {
    for (std::size_t i = 0; i < texts.size() && i < at_most; ++i) {
      workload.push_back({texts[i], switches, false});
    }
  };
  const std::size_t few = quick ? 1 : 2;
  add(words.exact_hits, 64, {});
  add(words.exact_misses, 64, {});
  add(words.retry_hits, 64, {});
  add(words.scan_typos, few, {true, false});
  add(words.short_typos, 16, {true, false});
  add(words.trigram_typos, few, {true, false});
  add(words.one_words, 16, {false, true});
  add(words.word_pairs, 8, {false, true});
  add({words.common_word}, 1, {false, true});
  workload.push_back({"", {}, true});
  return workload;
}

void measure_memory(const CommandLine& options, const std::string& program,
                    const std::string& database, const ProbeWords& words, ReportTable& table) {
  table.add_section(
      "Memory of several objects after a mixed workload (each object: exact hits and "
      "misses, retries, scans, short and trigram misspellings, searches in definitions with "
      "the common word, the source list; in a process of its own; MiB)");
  table.add_row({"objects", "private resident", "above the process", "per object",
                 "file pages mapped", "resident in all", "against 1 object"});
  const std::vector<WorkloadCall> workload = mixed_workload(words, options.quick);
  double one_object = 0;
  struct Run {
    int objects;
    int threads;
  };
  std::vector<Run> runs;
  for (int objects : options.memory_objects) runs.push_back({objects, 1});
  // One object busy from many threads at once: a connection per thread.
  runs.push_back({1, 16});
  for (const Run& run : runs) {
    const std::string name = std::to_string(run.objects) +
                             (run.threads > 1 ? ", " + std::to_string(run.threads) + " threads" : "");
    std::cerr << "measuring: memory of " << name << "\n";
    const MemoryFigures figures =
        measure_memory_in_child(program, database, workload, run.objects, run.threads);
    const double mib = 1.0 / 1024;
    const double anon = static_cast<double>(figures.anon_kib) * mib;
    const double above = static_cast<double>(figures.anon_kib - figures.base_anon_kib) * mib;
    const double all = static_cast<double>(figures.anon_kib + figures.file_kib) * mib;
    if (one_object == 0) one_object = all;
    char cells[6][32];
    std::snprintf(cells[0], sizeof cells[0], "%.1f", anon);
    std::snprintf(cells[1], sizeof cells[1], "%.1f", above);
    std::snprintf(cells[2], sizeof cells[2], "%.2f", above / run.objects);
    std::snprintf(cells[3], sizeof cells[3], "%.1f", static_cast<double>(figures.file_kib) * mib);
    std::snprintf(cells[4], sizeof cells[4], "%.1f", all);
    std::snprintf(cells[5], sizeof cells[5], "%.2fx", all / one_object);
    table.add_row({name, cells[0], cells[1], cells[2], cells[3], cells[4], cells[5]});
  }
}

void measure_cold_start(const CommandLine& options, const std::string& program,
                        const ProbeWords& words, ReportTable& table) {
  table.add_section(
      "First request of a fresh process on a file out of the system's cache (create an "
      "object, one exact hit)");
  table.add_row({"runs", "median", "largest", "read per run (KiB, median)", "file evicted"});
  const int runs = options.quick ? 1 : 5;
  std::vector<double> seconds;
  std::vector<double> read;
  bool evicted = true;
  for (int i = 0; i < runs; ++i) {
    const ColdFigures figures =
        measure_cold_request_in_child(program, options.db, words.exact_hits[i % words.exact_hits.size()]);
    seconds.push_back(figures.seconds);
    read.push_back(static_cast<double>(figures.read_kib));
    evicted = evicted && figures.evicted;
  }
  std::sort(seconds.begin(), seconds.end());
  std::sort(read.begin(), read.end());
  table.add_row({std::to_string(runs), format_duration(seconds[seconds.size() / 2]),
                 format_duration(seconds.back()), format_rate(read[read.size() / 2]),
                 evicted ? "yes" : "no"});
}

void measure_writer(const CommandLine& options, const std::string& program,
                    const std::string& database, const RequestKind& hits, ReportTable& table) {
  constexpr int kThreads = 16;
  const int commits = options.quick ? 10 : 250;
  table.add_section("A writer of another process (busy timeout 10 s, a commit every 4 ms) "
                    "against 16 threads making exact hits on one object");
  table.add_row({"commits", "failed", "median", "p99", "largest", "reader calls/s"});
  std::cerr << "measuring: a writer against " << kThreads << " threads\n";
  const WriterFigures figures =
      measure_writer_against_readers(program, database, hits.texts, kThreads, commits);
  table.add_row({std::to_string(figures.commits), std::to_string(figures.failures),
                 format_duration(figures.median_seconds), format_duration(figures.p99_seconds),
                 format_duration(figures.max_seconds),
                 format_rate(figures.reader_calls_per_second)});
}

int run(const CommandLine& options) {
  if (options.memory_probe > 0) {
    return run_memory_probe(options.db, options.workload, options.memory_probe,
                            options.probe_threads);
  }
  if (!options.cold_probe.empty()) return run_cold_probe(options.db, options.cold_probe);
  if (options.writer_probe > 0) return run_writer_probe(options.db, options.writer_probe);
  if (!std::filesystem::exists(options.db)) {
    std::cerr << "orzu-bench: no database at " << options.db << "\n";
    return 1;
  }
  set_database_path(options.db);
  Connection floor_connection(open_like_product(options.db));
  const bool neighbour_table = has_valid_neighbour_table(floor_connection.get());
  std::unique_ptr<CopyWithoutNeighbours> copy;
  if (neighbour_table) {
    std::cerr << "copying the dictionary without its neighbour table\n";
    copy = std::make_unique<CopyWithoutNeighbours>(options.db);
  }
  const Databases databases{options.db, copy ? copy->path() : options.db};
  Connection floor_without(open_like_product(databases.without_neighbours));

  std::cout << "orzu-bench on " << options.db << ": " << count_rows(floor_connection.get(), "lexem")
            << " forms, " << count_rows(floor_connection.get(), "definition") << " definitions, "
            << count_rows(floor_connection.get(), "defindex") << " word positions\n";
  const auto file_bytes = static_cast<double>(std::filesystem::file_size(options.db));
  if (copy) {
    char share[160];
    std::snprintf(share, sizeof share,
                  "neighbour table: %lld keys, %.1f MiB of the file's %.1f MiB (%.2f %%)\n",
                  static_cast<long long>(count_rows(floor_connection.get(), "lexem_neighbour")),
                  static_cast<double>(copy->table_bytes()) / 1048576.0, file_bytes / 1048576.0,
                  100.0 * static_cast<double>(copy->table_bytes()) / file_bytes);
    std::cout << share;
  } else {
    std::cout << "neighbour table: none in this dictionary\n";
  }
  std::cout << "machine: " << std::thread::hardware_concurrency() << " threads, " << cpu_model()
            << "; SQLite " << sqlite3_libversion() << (options.quick ? "; quick run" : "") << "\n";

  std::cerr << "choosing probe words\n";
  const ProbeWords words = choose_probe_words(floor_connection.get(), options.quick ? 8 : 64);
  std::cerr << "planning the floors\n";
  FloorPlanner planner(floor_connection.get());
  FloorPlanner planner_without(floor_without.get());
  const std::vector<RequestKind> kinds =
      make_request_kinds(words, planner, planner_without, neighbour_table);

  ReportTable table;
  measure_requests(options, kinds, databases, floor_connection.get(), floor_without.get(), table);
  if (!options.skip_threads) measure_concurrency(options, kinds.front(), table);
  const std::string program = std::filesystem::read_symlink("/proc/self/exe").string();
  if (!options.skip_memory) {
    measure_memory(options, program, databases.without_neighbours, words, table);
  }
  if (!options.skip_writer) {
    measure_writer(options, program, databases.without_neighbours, kinds.front(), table);
  }
  if (!options.skip_cold) {
    // The floor's connections map the file, and the system keeps mapped
    // pages however it is asked: they go first.
    floor_connection.reset();
    floor_without.reset();
    measure_cold_start(options, program, words, table);
  }
  std::cout << '\n';
  table.print(std::cout);
  std::cout << "\nfloor: the request's SQL statements with the same parameters, stepped bare "
               "through SQLite in this process (prepared once); the approximate scan's floor "
               "calls a no-op function in place of the distance. ratio: median over floor "
               "median. items: answer items per call (definitions, or dictionary lines), on "
               "average. (!): the product's answer did not match the floor's statements. "
               "scan: measured on a copy of the dictionary without the neighbour table. "
               "memory: measured on that copy (so that the scans run), after giving the heap's "
               "free memory back; private resident is the process's anonymous memory (RssAnon), "
               "file pages mapped its resident file-backed memory (RssFile), shared with every "
               "other reader of the file.\n";
  return 0;
}

}  // namespace
}  // namespace orzu::bench

int main(int argc, char** argv) {
  orzu::bench::CommandLine options;
  const int cores = static_cast<int>(std::thread::hardware_concurrency());
  if (cores > options.threads.back()) options.threads.push_back(cores);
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
  app.add_option("--memory-objects", options.memory_objects,
                 "object counts of the memory measurements")
      ->delimiter(',')
      ->capture_default_str();
  app.add_flag("--skip-memory", options.skip_memory, "leave out the memory measurements");
  app.add_flag("--skip-writer", options.skip_writer,
               "leave out the writer against a busy object (it commits to the copy without the "
               "neighbour table, or to the file itself, changing nothing)");
  app.add_flag("--skip-cold", options.skip_cold,
               "leave out the first request on a file out of the system's cache");
  // The child's side of a memory, cold-start or writer measurement; not for people.
  app.add_option("--memory-probe", options.memory_probe)->group("");
  app.add_option("--probe-threads", options.probe_threads)->group("");
  app.add_option("--workload", options.workload)->group("");
  app.add_option("--cold-probe", options.cold_probe)->group("");
  app.add_option("--writer-probe", options.writer_probe)->group("");
  CLI11_PARSE(app, argc, argv);
  try {
    return orzu::bench::run(options);
  } catch (const std::exception& error) {
    std::cerr << "orzu-bench: " << error.what() << "\n";
    return 1;
  }
}
