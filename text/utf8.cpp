#include "text/utf8.h"

#include "text/utf8_reader.h"

namespace orzu {

CodePoints utf8_decode(std::string_view text) {
  CodePoints code_points;
  code_points.reserve(text.size());
  Utf8Reader reader(text);
  while (!reader.at_end()) code_points.push_back(reader.next());
  return code_points;
}

void utf8_encode_code_point(char32_t code_point, std::string& out) {
  const auto cp = static_cast<uint32_t>(code_point);
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    // No range check: the top bits of an out-of-range value are dropped by
    // the char conversion, as the encoder never refuses a value.
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

std::string utf8_encode(const CodePoints& code_points) {
  std::string out;
  out.reserve(code_points.size());
  for (const char32_t cp : code_points) utf8_encode_code_point(cp, out);
  return out;
}

bool has_non_ascii(std::string_view text) {
  for (const char c : text) {
    if (static_cast<unsigned char>(c) > 0x7E) return true;
  }
  return false;
}

std::optional<std::size_t> first_invalid_utf8_offset(std::string_view text) {
  std::size_t k = 0;
  while (k < text.size()) {
    const auto lead = static_cast<unsigned char>(text[k]);
    std::size_t length;
    uint32_t value;
    if (lead < 0x80) {
      ++k;
      continue;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
      value = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      value = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      value = lead & 0x07;
    } else {
      return k;
    }
    if (k + length > text.size()) return k;
    for (std::size_t n = 1; n < length; ++n) {
      const auto byte = static_cast<unsigned char>(text[k + n]);
      if ((byte & 0xC0) != 0x80) return k;
      value = (value << 6) | (byte & 0x3F);
    }
    const bool overlong = (length == 3 && value < 0x800) || (length == 4 && value < 0x10000);
    if (overlong || (value >= 0xD800 && value <= 0xDFFF) || value > 0x10FFFF) return k;
    k += length;
  }
  return std::nullopt;
}

}  // namespace orzu
