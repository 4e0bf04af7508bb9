// ByteSet: a set of byte values, as a 256-bit mask; what a class of a
// pattern matches. A plain value.
#pragma once

#include <array>
#include <cstdint>

namespace orzu {

class ByteSet {
 public:
  bool contains(unsigned char byte) const { return (words_[byte >> 6] >> (byte & 63)) & 1; }
  void insert(unsigned char byte) { words_[byte >> 6] |= uint64_t{1} << (byte & 63); }
  void erase(unsigned char byte) { words_[byte >> 6] &= ~(uint64_t{1} << (byte & 63)); }
  void insert_all(const ByteSet& other) {
    for (int i = 0; i < 4; ++i) words_[i] |= other.words_[i];
  }
  ByteSet complement() const {
    ByteSet result;
    for (int i = 0; i < 4; ++i) result.words_[i] = ~words_[i];
    return result;
  }

 private:
  std::array<uint64_t, 4> words_{};
};

}  // namespace orzu
