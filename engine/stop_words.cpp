#include "engine/stop_words.h"

#include <string>

namespace orzu {
namespace {

// The second bytes of Ş ş Ţ ţ (after 0xC5) and of Ș ș Ț ț (after 0xC8).
constexpr unsigned char kCedillaSecondBytes[] = {0x9E, 0x9F, 0xA2, 0xA3};
constexpr unsigned char kCommaSecondBytes[] = {0x98, 0x99, 0x9A, 0x9B};

// The cedilla letters to the comma-below ones. Works on the byte pairs
// alone, so that no other byte of a malformed text changes.
std::string cedilla_pairs_to_comma(std::string_view text) {
  std::string converted(text);
  for (std::size_t i = 0; i + 1 < converted.size(); ++i) {
    if (static_cast<unsigned char>(converted[i]) != 0xC5) continue;
    const auto second = static_cast<unsigned char>(converted[i + 1]);
    for (std::size_t letter = 0; letter < 4; ++letter) {
      if (second != kCedillaSecondBytes[letter]) continue;
      converted[i] = static_cast<char>(0xC8);
      converted[i + 1] = static_cast<char>(kCommaSecondBytes[letter]);
      ++i;
      break;
    }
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
