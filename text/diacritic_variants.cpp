#include "text/diacritic_variants.h"

namespace orzu {

const CodePointMap& comma_to_cedilla_map() {
  static const CodePointMap map = {
      {0x0219, 0x015F}, {0x0218, 0x015E}, {0x021B, 0x0163}, {0x021A, 0x0162}};
  return map;
}

const CodePointMap& cedilla_to_comma_map() {
  static const CodePointMap map = {
      {0x015F, 0x0219}, {0x015E, 0x0218}, {0x0163, 0x021B}, {0x0162, 0x021A}};
  return map;
}

namespace {

// Both maps are built while the library is loaded, before any call can
// arrive; the accessors above also make them safe to reach from another
// file's static initialisation.
[[maybe_unused]] const bool kMapsBuiltAtLoad =
    (comma_to_cedilla_map(), cedilla_to_comma_map(), true);

}  // namespace

std::string comma_to_cedilla(std::string_view text) {
  return map_code_points(text, comma_to_cedilla_map());
}

std::string cedilla_to_comma(std::string_view text) {
  return map_code_points(text, cedilla_to_comma_map());
}

std::string apply_output_diacritics(std::string_view text, std::string_view diacritic_form,
                                    std::string_view alphabet) {
  std::string out = diacritic_form == "comma" ? cedilla_to_comma(text) : comma_to_cedilla(text);
  if (alphabet == "ro") return fold_foreign_diacritics(out);
  if (alphabet == "en") return fold_all_diacritics(out);
  return out;
}

}  // namespace orzu
