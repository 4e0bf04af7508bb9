#include "engine/stop_words.h"

#include <string>

namespace orzu {
namespace {

// The cedilla letters Ş ş Ţ ţ (0xC5 followed by 0x9E, 0x9F, 0xA2, 0xA3) to
// the comma-below letters Ș ș Ț ț (0xC8 followed by 0x98 to 0x9B). Works on
// the byte pairs alone, so that no other byte of a malformed text changes.
std::string cedilla_pairs_to_comma(std::string_view text) {
  std::string converted(text);
  for (std::size_t i = 0; i + 1 < converted.size(); ++i) {
    if (static_cast<unsigned char>(converted[i]) != 0xC5) continue;
    const auto second = static_cast<unsigned char>(converted[i + 1]);
    unsigned char comma_second = 0;
    switch (second) {
      case 0x9E: comma_second = 0x98; break;
      case 0x9F: comma_second = 0x99; break;
      case 0xA2: comma_second = 0x9A; break;
      case 0xA3: comma_second = 0x9B; break;
      default: continue;
    }
    converted[i] = static_cast<char>(0xC8);
    converted[i + 1] = static_cast<char>(comma_second);
    ++i;
  }
  return converted;
}

const std::string& comma_below_stop_words() {
  static const std::string list = cedilla_pairs_to_comma(kStopWordList);
  return list;
}

}  // namespace

bool is_stop_word(std::string_view word) {
  std::string needle;
  needle.reserve(word.size() + 2);
  needle.push_back(' ');
  needle += cedilla_pairs_to_comma(word);
  needle.push_back(' ');
  return comma_below_stop_words().find(needle) != std::string::npos;
}

}  // namespace orzu
