#include "bench/writer_latency.h"

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <stdexcept>
#include <thread>

#include "bench/child_process.h"
#include "bench/component_client.h"

namespace orzu::bench {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int kBusyTimeoutMilliseconds = 10000;
constexpr auto kPause = std::chrono::milliseconds(4);

double quantile(std::vector<double> values, double q) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const auto at = static_cast<std::size_t>(q * static_cast<double>(values.size() - 1) + 0.5);
  return values[std::min(at, values.size() - 1)];
}

}  // namespace

int run_writer_probe(const std::string& database, int commits) {
  sqlite3* connection = nullptr;
  if (sqlite3_open_v2(database.c_str(), &connection, SQLITE_OPEN_READWRITE, nullptr) !=
      SQLITE_OK) {
    sqlite3_close(connection);
    return 1;
  }
  sqlite3_busy_timeout(connection, kBusyTimeoutMilliseconds);
  int failures = 0;
  std::vector<double> latencies;
  for (int i = 0; i < commits; ++i) {
    const Clock::time_point start = Clock::now();
    const int result = sqlite3_exec(connection,
                                    "begin immediate;"
                                    "insert into user(id, user) values "
                                    "  ((select coalesce(max(id), 0) + 1 from user), 'orzu-bench');"
                                    "delete from user where user = 'orzu-bench';"
                                    "commit;",
                                    nullptr, nullptr, nullptr);
    const std::chrono::duration<double> taken = Clock::now() - start;
    if (result == SQLITE_OK) {
      latencies.push_back(taken.count());
    } else {
      ++failures;
      sqlite3_exec(connection, "rollback", nullptr, nullptr, nullptr);
    }
    std::this_thread::sleep_for(kPause);
  }
  sqlite3_close(connection);
  const double largest =
      latencies.empty() ? 0 : *std::max_element(latencies.begin(), latencies.end());
  std::printf("%d %d %.9f %.9f %.9f\n", commits, failures, quantile(latencies, 0.5),
              quantile(latencies, 0.99), largest);
  return 0;
}

WriterFigures measure_writer_against_readers(const std::string& program,
                                             const std::string& database,
                                             const std::vector<std::string>& texts, int threads,
                                             int commits) {
  const ComponentClient shared(database);
  for (const std::string& text : texts) shared.search(text);
  std::atomic<bool> stop{false};
  std::atomic<long> calls{0};
  WriterFigures figures;
  const Clock::time_point start = Clock::now();
  std::string output;
  bool ran = false;
  {
    std::vector<std::jthread> readers;
    for (int t = 0; t < threads; ++t) {
      readers.emplace_back([&, t] {
        for (std::size_t i = static_cast<std::size_t>(t) * 7; !stop.load(); ++i) {
          try {
            shared.search(texts[i % texts.size()]);
          } catch (const std::exception&) {
          }
          ++calls;
        }
      });
    }
    ran = run_child_process({program, "--db", database, "--writer-probe", std::to_string(commits)},
                            output);
    stop.store(true);
  }
  const std::chrono::duration<double> taken = Clock::now() - start;
  if (!ran || std::sscanf(output.c_str(), "%d %d %lf %lf %lf", &figures.commits, &figures.failures,
                          &figures.median_seconds, &figures.p99_seconds,
                          &figures.max_seconds) != 5) {
    throw std::runtime_error("the writer probe did not run");
  }
  figures.reader_calls_per_second = static_cast<double>(calls.load()) / taken.count();
  return figures;
}

}  // namespace orzu::bench
