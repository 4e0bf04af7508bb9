#include "text/regex/regex_classes.h"

namespace orzu {
namespace {

template <typename Predicate>
ByteSet bytes_where(Predicate predicate) {
  ByteSet set;
  for (int byte = 0; byte < 256; ++byte) {
    if (predicate(byte)) set.insert(static_cast<unsigned char>(byte));
  }
  return set;
}

bool is_alpha(int b) { return (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z'); }
bool is_alnum(int b) { return is_alpha(b) || (b >= '0' && b <= '9'); }
bool is_space(int b) { return b == ' ' || (b >= '\t' && b <= '\r'); }
bool is_graph(int b) { return b >= 33 && b <= 126; }

}  // namespace

int hex_digit_value(unsigned char byte) {
  if (is_decimal_digit(byte)) return byte - '0';
  if (byte >= 'a' && byte <= 'f') return byte - 'a' + 10;
  if (byte >= 'A' && byte <= 'F') return byte - 'A' + 10;
  return -1;
}

unsigned char ascii_lower(unsigned char byte) {
  return (byte >= 'A' && byte <= 'Z') ? static_cast<unsigned char>(byte + 32) : byte;
}

std::optional<ByteSet> named_byte_class(std::string_view name) {
  if (name == "d" || name == "digit")
    return bytes_where([](int b) { return b >= '0' && b <= '9'; });
  if (name == "w") return bytes_where([](int b) { return is_alnum(b) || b == '_'; });
  if (name == "s" || name == "space") return bytes_where(is_space);
  if (name == "alnum") return bytes_where(is_alnum);
  if (name == "alpha") return bytes_where(is_alpha);
  if (name == "blank") return bytes_where([](int b) { return b == ' ' || b == '\t'; });
  if (name == "cntrl") return bytes_where([](int b) { return b < 32 || b == 127; });
  if (name == "graph") return bytes_where(is_graph);
  if (name == "lower") return bytes_where([](int b) { return b >= 'a' && b <= 'z'; });
  if (name == "print") return bytes_where([](int b) { return b >= 32 && b <= 126; });
  if (name == "punct") return bytes_where([](int b) { return is_graph(b) && !is_alnum(b); });
  if (name == "upper") return bytes_where([](int b) { return b >= 'A' && b <= 'Z'; });
  if (name == "xdigit")
    return bytes_where([](int b) { return hex_digit_value(static_cast<unsigned char>(b)) >= 0; });
  return std::nullopt;
}

ByteSet escape_byte_class(unsigned char letter) {
  const char name[2] = {static_cast<char>(ascii_lower(letter)), '\0'};
  const ByteSet set = *named_byte_class(name);
  return (letter >= 'A' && letter <= 'Z') ? set.complement() : set;
}

}  // namespace orzu
