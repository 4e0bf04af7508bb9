#include "text/utf16.h"

#include "text/utf8.h"

namespace orzu {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool is_high_surrogate(char32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool is_low_surrogate(char32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

void append_utf16(char32_t code_point, std::u16string& out) {
  if (code_point < 0x10000) {
    out += static_cast<char16_t>(code_point);
  } else {
    code_point -= 0x10000;
    out += static_cast<char16_t>(0xD800 + (code_point >> 10));
    out += static_cast<char16_t>(0xDC00 + (code_point & 0x3FF));
  }
}

// The range the second byte of a sequence must fall in, given its lead byte;
// this is what excludes overlong forms, surrogates and values above U+10FFFF.
struct SecondByteRange {
  unsigned char low;
  unsigned char high;
};

SecondByteRange second_byte_range(unsigned char lead) {
  switch (lead) {
    case 0xE0:
      return {0xA0, 0xBF};
    case 0xED:
      return {0x80, 0x9F};
    case 0xF0:
      return {0x90, 0xBF};
    case 0xF4:
      return {0x80, 0x8F};
    default:
      return {0x80, 0xBF};
  }
}

// Length of the sequence a lead byte starts, 0 for a byte that starts none.
int sequence_length(unsigned char lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

}  // namespace

std::string utf16_to_utf8(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char32_t unit = text[i];
    if (is_high_surrogate(unit) && i + 1 < text.size() && is_low_surrogate(text[i + 1])) {
      utf8_encode_code_point(0x10000 + ((unit - 0xD800) << 10) + (text[i + 1] - 0xDC00), out);
      ++i;
    } else if (is_high_surrogate(unit) || is_low_surrogate(unit)) {
      utf8_encode_code_point(kReplacement, out);
    } else {
      utf8_encode_code_point(unit, out);
    }
  }
  return out;
}

std::u16string utf8_to_utf16(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    if (lead < 0x80) {
      out += static_cast<char16_t>(lead);
      ++i;
      continue;
    }
    const int length = sequence_length(lead);
    if (length == 0) {
      append_utf16(kReplacement, out);
      ++i;
      continue;
    }
    // Take continuation bytes while they are valid; a sequence cut short is
    // one maximal ill-formed subpart and gets one replacement.
    char32_t code_point = lead & (0xFF >> (length + 1));
    std::size_t taken = 1;
    while (taken < static_cast<std::size_t>(length) && i + taken < text.size()) {
      const auto byte = static_cast<unsigned char>(text[i + taken]);
      const SecondByteRange range =
          taken == 1 ? second_byte_range(lead) : SecondByteRange{0x80, 0xBF};
      if (byte < range.low || byte > range.high) break;
      code_point = (code_point << 6) | (byte & 0x3F);
      ++taken;
    }
    append_utf16(taken == static_cast<std::size_t>(length) ? code_point : kReplacement, out);
    i += taken;
  }
  return out;
}

std::u16string_view up_to_first_nul(std::u16string_view text) {
  const std::size_t nul = text.find(u'\0');
  return nul == std::u16string_view::npos ? text : text.substr(0, nul);
}

}  // namespace orzu
