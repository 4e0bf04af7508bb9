#include "text/diacritic_variants.h"

#include <bit>
#include <cstdint>
#include <cstring>

#include "text/utf8_reader.h"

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

// The four letters of each map all take two bytes in UTF-8, before and after:
// Ș ș Ț ț are C8 98..C8 9B, Ş ş Ţ ţ are C5 9E, C5 9F, C5 A2, C5 A3. A
// letter is given by its second byte, the first being the map's lead byte.
class TwoByteLetters {
 public:
  // `keys` and `values`: the second bytes of the four letters and of their
  // replacements, in the same order.
  constexpr TwoByteLetters(unsigned char lead, unsigned char new_lead,
                           const unsigned char (&keys)[4], const unsigned char (&values)[4])
      : lead(lead), new_lead(new_lead) {
    for (int k = 0; k < 4; ++k) value_of_[keys[k] & 0x3F] = values[k];
  }

  // The replacement's second byte for a continuation byte, 0 when the pair
  // with `lead` is not a key.
  constexpr unsigned char value_of(unsigned char continuation) const {
    return value_of_[continuation & 0x3F];
  }

  unsigned char lead;
  unsigned char new_lead;

 private:
  unsigned char value_of_[64] = {};
};

constexpr unsigned char kCommaSeconds[4] = {0x98, 0x99, 0x9A, 0x9B};
constexpr unsigned char kCedillaSeconds[4] = {0x9E, 0x9F, 0xA2, 0xA3};
constexpr TwoByteLetters kCommaToCedilla(0xC8, 0xC5, kCommaSeconds, kCedillaSeconds);
constexpr TwoByteLetters kCedillaToComma(0xC5, 0xC8, kCedillaSeconds, kCommaSeconds);

bool is_continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

constexpr uint64_t kHighBits = 0x8080808080808080ULL;
constexpr uint64_t kLowBits = 0x7F7F7F7F7F7F7F7FULL;
constexpr uint64_t kEachByte = 0x0101010101010101ULL;

// The high bit of every byte of `word` that equals `byte`, and no other bit.
// ((t & 7F..) + 7F..) | t has a byte's high bit set exactly when that byte of
// t is not zero, and no carry crosses from one byte to the next.
uint64_t bytes_equal_to(uint64_t word, unsigned char byte) {
  const uint64_t t = word ^ (kEachByte * byte);
  return ~(((t & kLowBits) + kLowBits) | t) & kHighBits;
}

// The fast path's run over whole words of eight bytes, from `i` (which
// starts a code point) while the words hold only ASCII and whole two-byte
// forms with a lead from C2 on; a form may straddle two words. Maps the
// letters among them into `out` and gives where the run stopped: at the
// start of a code point, the first one it could not vouch for. The stride
// is fixed, so no load waits for the one before. Little-endian only: byte k
// of the text is byte k of the word.
std::size_t map_two_byte_words(std::string_view text, std::size_t i, std::string& out,
                               const TwoByteLetters& letters) {
  // A ninth byte always follows, for the second byte of a form whose lead
  // is the eighth.
  uint64_t straddling = 0;  // 1 when the word before ended with a lead
  for (; i + 9 <= text.size(); i += 8) {
    uint64_t word;
    std::memcpy(&word, text.data() + i, sizeof word);
    const uint64_t high = word & kHighBits;
    // Bits 6 and 5 of every byte, moved to its high bit.
    const uint64_t bit6 = (word << 1) & kHighBits;
    const uint64_t bit5 = (word << 2) & kHighBits;
    const uint64_t longer_leads = high & bit6 & bit5;  // leads of longer forms, F8..FF
    const uint64_t continuations = high & ~bit6;
    const uint64_t leads = high & bit6 & ~bit5;
    // C0 and C1 (bits 4..1 all clear) lead overlong forms.
    const uint64_t payload = word & (kEachByte * 0x1E);
    const uint64_t overlong_leads = leads & ~((payload + kLowBits) & kHighBits);
    // Every continuation straight after a lead, and every lead followed by
    // one (the last one's is checked with the next word).
    if ((longer_leads | overlong_leads) != 0 ||
        continuations != ((leads << 8) | (straddling << 7))) {
      break;
    }
    // The map's lead byte is a two-byte lead, so each one found starts a form.
    for (uint64_t found = bytes_equal_to(word, letters.lead); found != 0; found &= found - 1) {
      const std::size_t at = i + static_cast<std::size_t>(std::countr_zero(found)) / 8;
      const unsigned char value = letters.value_of(static_cast<unsigned char>(text[at + 1]));
      if (value == 0) continue;
      out[at] = static_cast<char>(letters.new_lead);
      out[at + 1] = static_cast<char>(value);
    }
    straddling = leads >> 63;
  }
  // Back to the lead of a form the last word cut; mapping it again is
  // harmless, as only `text` is read.
  return i - static_cast<std::size_t>(straddling);
}

// The fast path of map_code_points for one of the two maps: while every code
// point stands in its own UTF-8 form, the mapped letters are overwritten in
// place and everything else is kept as it is, which is what decoding,
// mapping and encoding again would give. A stray byte or an overlong form
// would be written anew by that round trip, so the first one sends the
// whole text to map_code_points instead.
std::string map_two_byte_letters(std::string_view text, const CodePointMap& map,
                                 const TwoByteLetters& letters) {
  std::string out(text);
  const std::size_t size = text.size();
  std::size_t i = 0;
  while (i < size) {
    if constexpr (std::endian::native == std::endian::little) {
      i = map_two_byte_words(text, i, out, letters);
      if (i >= size) break;
    }
    // One code point the run above could not take.
    const auto lead = static_cast<unsigned char>(text[i]);
    if (lead < 0x80) {
      ++i;
      continue;
    }
    // Two-byte forms from C2 on are always their code point's own form; C0
    // and C1 would be overlong and go to the general reader below.
    if (lead >= 0xC2 && lead <= 0xDF && i + 1 < size &&
        is_continuation(static_cast<unsigned char>(text[i + 1]))) {
      const auto second = static_cast<unsigned char>(text[i + 1]);
      const unsigned char value = lead == letters.lead ? letters.value_of(second) : 0;
      if (value != 0) {
        out[i] = static_cast<char>(letters.new_lead);
        out[i + 1] = static_cast<char>(value);
      }
      i += 2;
      continue;
    }
    Utf8Reader reader(text.substr(i));
    const char32_t cp = reader.next();
    // No longer form holds a letter of either map in its own form.
    if (utf8_encoded_size(cp) != reader.position()) return map_code_points(text, map);
    i += reader.position();
  }
  return out;
}

}  // namespace

std::string cedilla_to_comma_keeping_other_bytes(std::string_view text) {
  std::string out(text);
  for (std::size_t i = 0; i + 1 < out.size(); ++i) {
    const auto second = static_cast<unsigned char>(out[i + 1]);
    if (static_cast<unsigned char>(out[i]) != kCedillaToComma.lead || !is_continuation(second)) {
      continue;
    }
    if (const unsigned char value = kCedillaToComma.value_of(second)) {
      out[i] = static_cast<char>(kCedillaToComma.new_lead);
      out[i + 1] = static_cast<char>(value);
      ++i;
    }
  }
  return out;
}

std::string comma_to_cedilla(std::string_view text) {
  return map_two_byte_letters(text, comma_to_cedilla_map(), kCommaToCedilla);
}

std::string cedilla_to_comma(std::string_view text) {
  return map_two_byte_letters(text, cedilla_to_comma_map(), kCedillaToComma);
}

std::string apply_output_diacritics(std::string_view text, std::string_view diacritic_form,
                                    std::string_view alphabet) {
  std::string out = diacritic_form == "comma" ? cedilla_to_comma(text) : comma_to_cedilla(text);
  if (alphabet == "ro") return fold_foreign_diacritics(out);
  if (alphabet == "en") return fold_all_diacritics(out);
  return out;
}

}  // namespace orzu
