#include "text/letters.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <limits>

#include "text/utf8.h"
#include "text/utf8_reader.h"

namespace orzu {
namespace {

// DiacriticFoldTable, held as an array indexed directly by code point: its
// keys all lie in U+00C0..U+021B, so a lookup is one bounds test and one
// load. An entry of nullptr is a code point the table does not hold.
constexpr char32_t kFoldFirst = 0x00C0;
constexpr char32_t kFoldLast = 0x021B;

class DiacriticFoldTable {
 public:
  DiacriticFoldTable() {
    // U+00C0..U+017E in order: the base letter of each key, in its case, or
    // the conventional spelling of a letter that has none (Æ "AE", Þ "Th",
    // ß "ss"); "" marks the code points that are not keys.
    // Sixteen code points a line, as the comments number them.
    // clang-format off
    static constexpr const char* kLatin[] = {
        // U+00C0
        "A", "A", "A", "A", "A", "A", "AE", "C", "E", "E", "E", "E", "I", "I", "I", "I",
        // U+00D0
        "D", "N", "O", "O", "O", "O", "O", "", "O", "U", "U", "U", "U", "Y", "Th", "ss",
        // U+00E0
        "a", "a", "a", "a", "a", "a", "ae", "c", "e", "e", "e", "e", "i", "i", "i", "i",
        // U+00F0
        "d", "n", "o", "o", "o", "o", "o", "", "o", "u", "u", "u", "u", "y", "th", "y",
        // U+0100
        "A", "a", "A", "a", "A", "a", "C", "c", "C", "c", "C", "c", "C", "c", "D", "d",
        // U+0110
        "D", "d", "E", "e", "", "", "E", "e", "E", "e", "E", "e", "G", "g", "G", "g",
        // U+0120
        "G", "g", "G", "g", "H", "h", "H", "h", "I", "i", "I", "i", "", "", "I", "i",
        // U+0130
        "I", "i", "", "", "J", "j", "K", "k", "", "L", "l", "L", "l", "L", "l", "",
        // U+0140
        "", "L", "l", "N", "n", "N", "n", "N", "n", "", "", "", "O", "o", "", "",
        // U+0150
        "O", "o", "OE", "oe", "R", "r", "", "", "R", "r", "S", "s", "S", "s", "S", "s",
        // U+0160
        "S", "s", "T", "t", "T", "t", "T", "t", "U", "u", "U", "u", "U", "u", "U", "u",
        // U+0170
        "U", "u", "U", "u", "W", "w", "Y", "y", "Y", "Z", "z", "Z", "z", "Z", "z",
    };
    // clang-format on
    static_assert(std::size(kLatin) == 0x17F - 0xC0);
    for (std::size_t k = 0; k < std::size(kLatin); ++k) {
      if (kLatin[k][0] != '\0') entries_[k] = kLatin[k];
    }
    entries_[0x0218 - kFoldFirst] = "S";
    entries_[0x0219 - kFoldFirst] = "s";
    entries_[0x021A - kFoldFirst] = "T";
    entries_[0x021B - kFoldFirst] = "t";
  }

  const char* find(char32_t code_point) const {
    if (code_point < kFoldFirst || code_point > kFoldLast) return nullptr;
    return entries_[code_point - kFoldFirst];
  }

 private:
  std::array<const char*, kFoldLast - kFoldFirst + 1> entries_{};
};

const DiacriticFoldTable& fold_table() {
  // Built by the first caller; C++ guarantees that concurrent first callers
  // wait for it, and it is only read afterwards.
  static const DiacriticFoldTable table;
  return table;
}

char32_t to_lower_code_point(char32_t cp) {
  if (cp < 0x80) return (cp >= 'A' && cp <= 'Z') ? cp + 0x20 : cp;
  if (cp >= 0x00C0 && cp <= 0x00DE) return cp == 0x00D7 ? cp : cp + 0x20;
  // Applied to the whole range as it stands, also where Unicode pairs the
  // letters the other way round (U+0139..U+0148): the dictionary was written
  // with this rule.
  if (cp >= 0x0100 && cp <= 0x0177) return (cp % 2 == 0) ? cp + 1 : cp;
  if (cp == 0x0179 || cp == 0x017B || cp == 0x017D) return cp + 1;
  if (cp == 0x0218 || cp == 0x021A) return cp + 1;
  return cp;
}

// Decodes a text and encodes it again, each code point through `write(cp,
// out)`, which appends its new form. Code points for which `keeps(cp)` holds
// and that stood in their own UTF-8 form are copied as runs of bytes instead,
// which gives the same bytes; stray bytes and overlong forms are always
// written anew, as utf8_encode would write them. `keeps_ascii` promises that
// keeps(cp) holds for every ASCII code point, which lets the scan skip them.
template <typename Keeps, typename Write>
std::string rewrite_code_points(std::string_view text, bool keeps_ascii, Keeps keeps, Write write) {
  std::string out;
  out.reserve(text.size());
  Utf8Reader reader(text);
  std::size_t run_begin = 0;
  while (!reader.at_end()) {
    if (keeps_ascii) {
      reader.skip_ascii();
      if (reader.at_end()) break;
    }
    const std::size_t begin = reader.position();
    const char32_t cp = reader.next();
    if (keeps(cp) && utf8_encoded_size(cp) == reader.position() - begin) continue;
    out.append(text.substr(run_begin, begin - run_begin));
    write(cp, out);
    run_begin = reader.position();
  }
  out.append(text.substr(run_begin));
  return out;
}

}  // namespace

bool is_romanian_diacritic(char32_t code_point) {
  switch (code_point) {
    case 0x00C2:
    case 0x00E2:
    case 0x00CE:
    case 0x00EE:
    case 0x0102:
    case 0x0103:
    case 0x015E:
    case 0x015F:
    case 0x0162:
    case 0x0163:
    case 0x0218:
    case 0x0219:
    case 0x021A:
    case 0x021B:
      return true;
    default:
      return false;
  }
}

const char* diacritic_fold_replacement(char32_t code_point) {
  return fold_table().find(code_point);
}

std::string to_lower_text(std::string_view text) {
  return rewrite_code_points(
      text, false, [](char32_t cp) { return to_lower_code_point(cp) == cp; },
      [](char32_t cp, std::string& out) { utf8_encode_code_point(to_lower_code_point(cp), out); });
}

std::string fold_diacritics(std::string_view text, bool keep_romanian) {
  const DiacriticFoldTable& table = fold_table();
  const auto replacement = [&table, keep_romanian](char32_t cp) -> const char* {
    return (keep_romanian && is_romanian_diacritic(cp)) ? nullptr : table.find(cp);
  };
  // The table has no ASCII key.
  return rewrite_code_points(
      text, true, [&replacement](char32_t cp) { return replacement(cp) == nullptr; },
      [&replacement](char32_t cp, std::string& out) {
        if (const char* folded = replacement(cp)) {
          out += folded;
        } else {
          utf8_encode_code_point(cp, out);
        }
      });
}

std::string fold_foreign_diacritics(std::string_view text) { return fold_diacritics(text, true); }

std::string fold_all_diacritics(std::string_view text) { return fold_diacritics(text, false); }

std::string map_code_points(std::string_view text, const CodePointMap& map) {
  // Only code points inside the keys' range need a lookup; for the small maps
  // of the output forms that spares a hash per character.
  char32_t lowest = std::numeric_limits<char32_t>::max();
  char32_t highest = 0;
  for (const auto& [key, value] : map) {
    lowest = std::min(lowest, key);
    highest = std::max(highest, key);
  }
  const auto mapped = [&](char32_t cp) {
    if (cp < lowest || cp > highest) return cp;
    const auto found = map.find(cp);
    return found == map.end() ? cp : found->second;
  };
  return rewrite_code_points(
      text, lowest >= 0x80, [&mapped](char32_t cp) { return mapped(cp) == cp; },
      [&mapped](char32_t cp, std::string& out) { utf8_encode_code_point(mapped(cp), out); });
}

}  // namespace orzu
