// Latency samples and their summary: median, 99th percentile and calls per
// second of a series of timed calls.
//
// measure() runs a call repeatedly, timing each call alone with the steady
// clock, until both the minimum number of calls and the time budget are
// reached (or the maximum number of calls is). Single-threaded.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <vector>

namespace orzu::bench {

struct Budget {
  std::size_t min_calls = 5;
  std::size_t max_calls = 200000;
  double seconds = 1.0;
};

struct LatencySummary {
  std::size_t calls = 0;
  double median_seconds = 0;
  double p99_seconds = 0;
  double calls_per_second = 0;  // calls divided by the time spent in them
};

LatencySummary summarize(std::vector<double> seconds_per_call);

// call(i) is the i-th call, counting from 0.
LatencySummary measure(const std::function<void(std::size_t)>& call, const Budget& budget);

}  // namespace orzu::bench
