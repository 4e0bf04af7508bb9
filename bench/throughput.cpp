#include "bench/throughput.h"

#include <atomic>
#include <chrono>
#include <latch>
#include <thread>
#include <vector>

namespace orzu::bench {

double run_threads(int threads, double seconds, const std::function<void(int)>& prepare,
                   const std::function<void(int, std::size_t)>& call) {
  using Clock = std::chrono::steady_clock;
  std::latch ready(threads + 1);
  std::latch go(1);
  std::atomic<bool> stop{false};
  std::atomic<std::size_t> calls{0};
  std::vector<std::thread> workers;
  for (int t = 0; t < threads; ++t) {
    workers.emplace_back([&, t] {
      if (prepare) prepare(t);
      ready.count_down();
      go.wait();
      std::size_t done = 0;
      while (!stop.load(std::memory_order_relaxed)) call(t, done++);
      calls += done;
    });
  }
  ready.arrive_and_wait();
  const auto start = Clock::now();
  go.count_down();
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  stop = true;
  for (std::thread& worker : workers) worker.join();
  const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
  return static_cast<double>(calls.load()) / elapsed;
}

}  // namespace orzu::bench
