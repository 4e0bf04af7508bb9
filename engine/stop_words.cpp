#include "engine/stop_words.h"

#include <string>

#include "text/diacritic_variants.h"

namespace orzu {
namespace {

const std::string& comma_below_stop_words() {
  static const std::string list = cedilla_to_comma_keeping_other_bytes(kStopWordList);
  return list;
}

}  // namespace

bool is_stop_word(std::string_view word) {
  std::string needle;
  needle.reserve(word.size() + 2);
  needle.push_back(' ');
  // Only the letters change: a malformed byte must not turn into a letter
  // that is on the list (the Latin-1 byte of 'â' is no 'â').
  needle += cedilla_to_comma_keeping_other_bytes(word);
  needle.push_back(' ');
  return comma_below_stop_words().find(needle) != std::string::npos;
}

}  // namespace orzu
