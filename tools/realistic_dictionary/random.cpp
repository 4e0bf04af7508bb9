#include "tools/realistic_dictionary/random.h"

#include <algorithm>
#include <cmath>

namespace orzu::realistic {
namespace {

uint64_t splitmix64(uint64_t& state) {
  uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

uint64_t rotate_left(uint64_t value, int bits) { return (value << bits) | (value >> (64 - bits)); }

}  // namespace

SeededRandom::SeededRandom(uint64_t seed) : seed_(seed) {
  uint64_t mixer = seed;
  for (uint64_t& word : state_) word = splitmix64(mixer);
}

uint64_t SeededRandom::next() {
  const uint64_t result = rotate_left(state_[1] * 5, 7) * 9;
  const uint64_t shifted = state_[1] << 17;
  state_[2] ^= state_[0];
  state_[3] ^= state_[1];
  state_[1] ^= state_[2];
  state_[0] ^= state_[3];
  state_[2] ^= shifted;
  state_[3] = rotate_left(state_[3], 45);
  return result;
}

uint64_t SeededRandom::below(uint64_t bound) {
  assert(bound > 0);
  // Rejection keeps every value equally likely.
  const uint64_t limit = UINT64_MAX - UINT64_MAX % bound;
  uint64_t value = next();
  while (value >= limit) value = next();
  return value % bound;
}

int64_t SeededRandom::between(int64_t low, int64_t high) {
  assert(low <= high);
  const uint64_t span = static_cast<uint64_t>(high - low) + 1;
  if (span == 0) return static_cast<int64_t>(next());
  return low + static_cast<int64_t>(below(span));
}

double SeededRandom::unit() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }

bool SeededRandom::chance(double probability) { return unit() < probability; }

SeededRandom SeededRandom::fork(uint64_t label) const {
  uint64_t mixer = seed_ ^ (label * 0xD1B54A32D192ED03ULL);
  return SeededRandom(splitmix64(mixer));
}

WeightedChoice::WeightedChoice(std::span<const double> weights) {
  totals_.reserve(weights.size());
  double total = 0;
  for (double weight : weights) {
    total += std::max(weight, 0.0);
    totals_.push_back(total);
  }
  assert(total > 0);
}

std::size_t WeightedChoice::draw(SeededRandom& random) const {
  const double target = random.unit() * totals_.back();
  const auto found = std::upper_bound(totals_.begin(), totals_.end(), target);
  return std::min<std::size_t>(static_cast<std::size_t>(found - totals_.begin()),
                               totals_.size() - 1);
}

std::vector<double> zipf_weights(std::size_t count, double exponent) {
  std::vector<double> weights(count);
  for (std::size_t rank = 0; rank < count; ++rank) {
    weights[rank] = 1.0 / std::pow(static_cast<double>(rank + 1), exponent);
  }
  return weights;
}

}  // namespace orzu::realistic
