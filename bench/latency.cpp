#include "bench/latency.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace orzu::bench {

LatencySummary summarize(std::vector<double> seconds_per_call) {
  LatencySummary summary;
  summary.calls = seconds_per_call.size();
  if (seconds_per_call.empty()) return summary;
  std::sort(seconds_per_call.begin(), seconds_per_call.end());
  const std::size_t n = seconds_per_call.size();
  summary.median_seconds = n % 2 == 1 ? seconds_per_call[n / 2]
                                      : (seconds_per_call[n / 2 - 1] + seconds_per_call[n / 2]) / 2;
  // Nearest rank: the smallest sample that at least 99% of the samples do
  // not exceed.
  const auto rank = static_cast<std::size_t>(std::ceil(0.99 * static_cast<double>(n)));
  summary.p99_seconds = seconds_per_call[std::clamp<std::size_t>(rank, 1, n) - 1];
  const double total = std::accumulate(seconds_per_call.begin(), seconds_per_call.end(), 0.0);
  summary.calls_per_second = total > 0 ? static_cast<double>(n) / total : 0;
  return summary;
}

LatencySummary measure(const std::function<void(std::size_t)>& call, const Budget& budget) {
  using Clock = std::chrono::steady_clock;
  std::vector<double> samples;
  samples.reserve(std::min<std::size_t>(budget.max_calls, 4096));
  double spent = 0;
  for (std::size_t i = 0; i < budget.max_calls; ++i) {
    if (i >= budget.min_calls && spent >= budget.seconds) break;
    const auto start = Clock::now();
    call(i);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    samples.push_back(seconds);
    spent += seconds;
  }
  return summarize(std::move(samples));
}

}  // namespace orzu::bench
