// SeededRandom: the generator's only source of chance.
//
// The same seed gives the same sequence on every compiler and standard
// library: the engine is xoshiro256** seeded through splitmix64, and every
// derived draw (ranges, probabilities, weighted choices) is computed here
// rather than by the standard distributions, whose results are left to each
// library. Not thread-safe: one generator per thread of work; fork() gives an
// independent stream for a sub-task so that the order of tasks does not
// matter.
#pragma once

#include <cassert>
#include <cstdint>
#include <span>
#include <vector>

namespace orzu::realistic {

class SeededRandom {
 public:
  explicit SeededRandom(uint64_t seed);

  uint64_t next();
  // Uniform in [0, bound). REQUIRES: bound > 0.
  uint64_t below(uint64_t bound);
  // Uniform in [low, high]. REQUIRES: low <= high.
  int64_t between(int64_t low, int64_t high);
  // True with the given probability (0 to 1).
  bool chance(double probability);
  // Uniform in [0, 1).
  double unit();
  // An independent generator derived from this one's seed and a label.
  SeededRandom fork(uint64_t label) const;

 private:
  uint64_t seed_;
  uint64_t state_[4];
};

// Draws indexes with fixed relative weights, by binary search over the
// running totals. REQUIRES: at least one weight above 0.
class WeightedChoice {
 public:
  explicit WeightedChoice(std::span<const double> weights);
  std::size_t draw(SeededRandom& random) const;
  std::size_t size() const { return totals_.size(); }

 private:
  std::vector<double> totals_;
};

// Weights 1/(rank+1)^exponent for ranks 0..count-1: word frequencies.
std::vector<double> zipf_weights(std::size_t count, double exponent);

}  // namespace orzu::realistic
