// Throughput of several threads making calls at once.
//
// run_threads starts `threads` threads; each first runs prepare(thread)
// (untimed: opening and warming its own object, say), then all start
// together and call call(thread, i) for i = 0, 1, ... until `seconds` have
// passed. The result is the calls finished per second of wall time, all
// threads together.
#pragma once

#include <cstddef>
#include <functional>

namespace orzu::bench {

double run_threads(int threads, double seconds, const std::function<void(int)>& prepare,
                   const std::function<void(int, std::size_t)>& call);

}  // namespace orzu::bench
