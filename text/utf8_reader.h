// Utf8Reader: the lenient decoding rule of utf8_decode, one code point at a
// time, for the scans that walk a text without building the whole sequence.
//
// Borrows the text (the caller keeps it alive); never fails and never skips a
// byte: a byte that does not start a complete, well-formed sequence is read
// as the code point of its own value and the next read starts at the byte
// after it. Header-only so that the per-character loops inline it.
#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace orzu {

class Utf8Reader {
 public:
  explicit Utf8Reader(std::string_view text) : text_(text) {}

  bool at_end() const { return position_ >= text_.size(); }
  // The byte offset of the next code point.
  std::size_t position() const { return position_; }

  // Moves past the ASCII bytes that follow, each of which is its own code
  // point.
  void skip_ascii() {
    while (position_ < text_.size() && static_cast<unsigned char>(text_[position_]) < 0x80) {
      ++position_;
    }
  }

  // REQUIRES: !at_end().
  char32_t next() {
    assert(!at_end());
    const auto lead = static_cast<unsigned char>(text_[position_]);
    if (lead < 0x80) {
      ++position_;
      return lead;
    }
    std::size_t needed;
    uint32_t value;
    if ((lead & 0xE0) == 0xC0) {
      needed = 1;
      value = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
      needed = 2;
      value = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
      needed = 3;
      value = lead & 0x07;
    } else {
      ++position_;
      return lead;
    }
    if (position_ + needed >= text_.size()) {
      ++position_;
      return lead;
    }
    for (std::size_t k = 1; k <= needed; ++k) {
      const auto byte = static_cast<unsigned char>(text_[position_ + k]);
      if ((byte & 0xC0) != 0x80) {
        ++position_;
        return lead;
      }
      value = (value << 6) | (byte & 0x3F);
    }
    position_ += needed + 1;
    return value;
  }

 private:
  std::string_view text_;
  std::size_t position_ = 0;
};

// The number of bytes that utf8_encode_code_point writes for a code point. A
// code point that next() read from exactly that many bytes was read from its
// own UTF-8 form, so copying those bytes equals re-encoding it.
constexpr std::size_t utf8_encoded_size(char32_t code_point) {
  return code_point < 0x80 ? 1 : code_point < 0x800 ? 2 : code_point < 0x10000 ? 3 : 4;
}

}  // namespace orzu
