#include "text/diacritic_variants.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <cstdint>
#include <cstring>

#include "text/utf8_reader.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
    for (int k = 0; k < 4; ++k) {
      value_of_[keys[k] & 0x3F] = values[k];
      seconds[k] = keys[k];
      new_seconds[k] = values[k];
    }
  }

  // The replacement's second byte for a continuation byte, 0 when the pair
  // with `lead` is not a key.
  constexpr unsigned char value_of(unsigned char continuation) const {
    return value_of_[continuation & 0x3F];
  }

  unsigned char lead;
  unsigned char new_lead;
  unsigned char seconds[4] = {};      // the keys' second bytes
  unsigned char new_seconds[4] = {};  // their replacements', in the same order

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

// Writes into `out` the map's letter for each lead byte that `found` marks
// (one bit per byte position, `unit` bits apart, the lowest for text[start]):
// only where the lead and its next byte form one of the map's letters. The
// next byte always exists: the callers stop one byte short of the end.
void write_letters_found(std::string_view text, std::size_t start, uint64_t found, int unit,
                         std::string& out, const TwoByteLetters& letters) {
  for (; found != 0; found &= found - 1) {
    const std::size_t at = start + static_cast<std::size_t>(std::countr_zero(found) / unit);
    const auto second = static_cast<unsigned char>(text[at + 1]);
    const unsigned char value = letters.value_of(second);
    if (value == 0 || !is_continuation(second)) continue;
    out[at] = static_cast<char>(letters.new_lead);
    out[at + 1] = static_cast<char>(value);
  }
}

#if defined(__SSE2__)
// One block of sixteen bytes read as UTF-8, one bit per byte, as the SSE2
// paths below take it: ASCII, two-byte forms with a lead from C2 on, and
// three-byte forms whose lead is neither E0 (overlong ones) nor ED
// (surrogates): dashes, bullets and quotation marks are common in
// definitions. The bytes are classified by signed comparisons:
// continuations are those below -64 (80..BF), the two-byte leads those from
// -62 to -33 (C2..DF), the three-byte leads kept those from -31 to -20 and
// -18, -17 (E1..EC, EE, EF). `carried` holds the continuations that a form
// cut by the block before owes this one (bits 0 and 1).
struct BlockForms {
  // False when a byte with its high bit set is none of those, or a
  // continuation stands where none is owed or is missing where one is.
  bool whole = false;
  uint32_t leads2 = 0;
  uint32_t leads3 = 0;
  // The continuations this block's last form owes the next block.
  uint32_t owed = 0;
  // How far before the next block that form began (0 when none is cut).
  std::size_t cut_form_start = 0;
};

BlockForms classify_block(__m128i block, uint32_t carried) {
  const __m128i below_lead = _mm_set1_epi8(-64);
  const __m128i above_overlong = _mm_set1_epi8(-63);
  const __m128i below_three = _mm_set1_epi8(-32);
  const __m128i surrogates = _mm_set1_epi8(-19);
  const __m128i below_four = _mm_set1_epi8(-16);
  const auto high = static_cast<uint32_t>(_mm_movemask_epi8(block));
  const auto continuations =
      static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmplt_epi8(block, below_lead)));
  BlockForms forms;
  forms.leads2 = static_cast<uint32_t>(_mm_movemask_epi8(
      _mm_and_si128(_mm_cmpgt_epi8(block, above_overlong), _mm_cmplt_epi8(block, below_three))));
  forms.leads3 = static_cast<uint32_t>(_mm_movemask_epi8(_mm_or_si128(
      _mm_and_si128(_mm_cmpgt_epi8(block, below_three), _mm_cmplt_epi8(block, surrogates)),
      _mm_and_si128(_mm_cmpgt_epi8(block, surrogates), _mm_cmplt_epi8(block, below_four)))));
  const uint32_t expected =
      (forms.leads2 << 1) | (forms.leads3 << 1) | (forms.leads3 << 2) | carried;
  forms.whole = (high & ~(continuations | forms.leads2 | forms.leads3)) == 0 &&
                continuations == (expected & 0xFFFF);
  forms.owed = expected >> 16;
  forms.cut_form_start = (forms.leads3 & 0x8000) != 0   ? 1
                         : (forms.leads3 & 0x4000) != 0 ? 2
                         : (forms.leads2 & 0x8000) != 0 ? 1
                                                        : 0;
  return forms;
}
#endif

// The fast path's run over whole words of eight bytes, from `i` (which
// starts a code point) while the words hold only ASCII and whole two-byte
// forms with a lead from C2 on; a form may straddle two words. Maps the
// letters among them into `out` and gives where the run stopped: at the
// start of a code point, the first one it could not vouch for. The stride
// is fixed, so no load waits for the one before. Little-endian only: byte k
// of the text is byte k of the word.
std::size_t map_two_byte_words(std::string_view text, std::size_t i, std::string& out,
                               const TwoByteLetters& letters) {
  uint64_t straddling = 0;  // 1 when the word before ended with a lead
#if defined(__SSE2__)
  // The same over blocks of sixteen bytes, which also take the three-byte
  // forms that classify_block() keeps; any other byte with its high bit set
  // ends the run. `back` is how far before the block the form cut by the
  // block before began.
  const __m128i map_lead = _mm_set1_epi8(static_cast<char>(letters.lead));
  uint32_t carried = 0;
  std::size_t back = 0;
  for (; i + 17 <= text.size(); i += 16) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + i));
    if (_mm_movemask_epi8(block) == 0 && carried == 0) continue;  // ASCII only
    const BlockForms forms = classify_block(block, carried);
    if (!forms.whole) return i - back;
    write_letters_found(text, i,
                        static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, map_lead))),
                        1, out, letters);
    carried = forms.owed;
    back = forms.cut_form_start;
  }
  // The words below take two-byte forms only: back to the start of a form
  // the last block cut, for the caller to read.
  if (carried != 0) return i - back;
#endif
  // A ninth byte always follows, for the second byte of a form whose lead
  // is the eighth.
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
    // A lead that ends the word is checked against the next one only later:
    // its letter is written now only if it is a whole form.
    write_letters_found(text, i, bytes_equal_to(word, letters.lead), 8, out, letters);
    straddling = leads >> 63;
  }
  // Back to the lead of a form the last word cut; a letter it led is
  // written already, in the other map's form, which the caller steps over.
  return i - static_cast<std::size_t>(straddling);
}

// The fast path of map_code_points for one of the two maps: while every code
// point stands in its own UTF-8 form, the mapped letters are overwritten in
// place and everything else is kept as it is, which is what decoding,
// mapping and encoding again would give. A stray byte or an overlong form
// would be written anew by that round trip, so the first one sends the
// whole text to map_code_points instead: the letters already overwritten are
// values of the map, never keys, so that gives the same as on the text as
// it came.
std::string map_two_byte_letters(std::string text, const CodePointMap& map,
                                 const TwoByteLetters& letters) {
  const std::size_t size = text.size();
  std::size_t i = 0;
  while (i < size) {
    if constexpr (std::endian::native == std::endian::little) {
      // Reads the word before it writes into it; a letter cut by the
      // word's end is rewritten before the next word is read.
      i = map_two_byte_words(text, i, text, letters);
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
        text[i] = static_cast<char>(letters.new_lead);
        text[i + 1] = static_cast<char>(value);
      }
      i += 2;
      continue;
    }
    Utf8Reader reader(std::string_view(text).substr(i));
    const char32_t cp = reader.next();
    // No longer form holds a letter of either map in its own form.
    if (utf8_encoded_size(cp) != reader.position()) return map_code_points(text, map);
    i += reader.position();
  }
  return text;
}

// The bytes of `dropped` (ASCII, at most four) removed from the text, in
// place: the plain way, for what the one-pass loop below leaves.
void drop_bytes(std::string& text, std::string_view dropped) {
  std::size_t write = 0;
  for (const char c : text) {
    if (dropped.find(c) == std::string_view::npos) text[write++] = c;
  }
  text.resize(write);
}

// drop_bytes and map_two_byte_letters in one pass, while the text is well
// formed, over blocks of sixteen bytes as in map_two_byte_words: the
// letters are written in place, then the block is moved down to where the
// output stands, byte by byte when it holds a byte to drop. Dropping ASCII
// bytes from well-formed text keeps every other code point as it was, so
// this is the same as dropping first and mapping after. Gives how far the
// input was read and how much output was written, of which the last
// `pending` bytes are the start of a form the last block cut (its input
// bytes may be written over by then); the caller does the rest, from those
// bytes on, the plain way.
struct OnePassProgress {
  std::size_t read = 0;
  std::size_t written = 0;
  std::size_t pending = 0;
};

// Without SSE2 (an x86 build for older processors) nothing is done here and
// the parameters go unused.
OnePassProgress drop_and_map_blocks([[maybe_unused]] std::string& text,
                                    [[maybe_unused]] std::string_view dropped,
                                    [[maybe_unused]] const TwoByteLetters& letters) {
  OnePassProgress progress;
#if defined(__SSE2__)
  if constexpr (std::endian::native == std::endian::little) {
    __m128i drop[4];
    for (std::size_t k = 0; k < 4; ++k) {
      drop[k] = _mm_set1_epi8(dropped.empty() ? '\0' : dropped[std::min(k, dropped.size() - 1)]);
    }
    const bool any_dropped = !dropped.empty();
    const __m128i map_lead = _mm_set1_epi8(static_cast<char>(letters.lead));
    const __m128i new_lead = _mm_set1_epi8(static_cast<char>(letters.new_lead));
    __m128i seconds[4];
    __m128i new_seconds[4];
    for (std::size_t k = 0; k < 4; ++k) {
      seconds[k] = _mm_set1_epi8(static_cast<char>(letters.seconds[k]));
      new_seconds[k] = _mm_set1_epi8(static_cast<char>(letters.new_seconds[k]));
    }
    char* const bytes = text.data();
    std::size_t read = 0;
    std::size_t write = 0;
    uint32_t carried = 0;
    std::size_t back = 0;
    // All ones in every byte when the block before ended with a letter's
    // lead, and that letter's new second byte in every byte.
    __m128i carried_letter = _mm_setzero_si128();
    __m128i carried_second = _mm_setzero_si128();
    const __m128i first_byte_mask = _mm_set_epi8(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, -1);
    for (; read + 17 <= text.size(); read += 16) {
      const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + read));
      // Every block is classified and mapped the same way, whatever it
      // holds: in Romanian text the kinds of block follow each other too
      // irregularly for a branch on them to pay.
      const BlockForms forms = classify_block(block, carried);
      if (!forms.whole) break;
      // The letters: a lead of the map followed by one of its four second
      // bytes (the block moved by one byte, the next block's first byte at
      // its end) becomes the other lead, and the second byte the other one;
      // a letter whose lead ended the block before has its second byte,
      // first of this block, written as `carried_second`.
      const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + read + 1));
      const __m128i is_lead = _mm_cmpeq_epi8(block, map_lead);
      __m128i letter_leads = _mm_setzero_si128();
      __m128i letter_seconds = _mm_setzero_si128();
      for (std::size_t k = 0; k < 4; ++k) {
        const __m128i found = _mm_and_si128(is_lead, _mm_cmpeq_epi8(next, seconds[k]));
        letter_leads = _mm_or_si128(letter_leads, found);
        letter_seconds = _mm_or_si128(letter_seconds, _mm_and_si128(found, new_seconds[k]));
      }
      const __m128i first_byte = _mm_and_si128(first_byte_mask, carried_letter);
      const __m128i replaced =
          _mm_or_si128(_mm_or_si128(letter_leads, _mm_slli_si128(letter_leads, 1)), first_byte);
      const __m128i out =
          _mm_or_si128(_mm_andnot_si128(replaced, block),
                       _mm_or_si128(_mm_or_si128(_mm_and_si128(letter_leads, new_lead),
                                                 _mm_slli_si128(letter_seconds, 1)),
                                    _mm_and_si128(first_byte, carried_second)));
      const auto lead_bits = static_cast<uint32_t>(_mm_movemask_epi8(letter_leads));
      // The last byte of each, spread over a whole vector for the next block.
      carried_letter = _mm_set1_epi8(static_cast<char>(-static_cast<int>(lead_bits >> 15)));
      carried_second = _mm_set1_epi8(
          static_cast<char>(static_cast<unsigned>(_mm_extract_epi16(letter_seconds, 7)) >> 8));
      const bool changed = (lead_bits | static_cast<uint32_t>(_mm_movemask_epi8(first_byte))) != 0;
      carried = forms.owed;
      back = forms.cut_form_start;
      const uint32_t to_drop =
          any_dropped
              ? static_cast<uint32_t>(_mm_movemask_epi8(_mm_or_si128(
                    _mm_or_si128(_mm_cmpeq_epi8(block, drop[0]), _mm_cmpeq_epi8(block, drop[1])),
                    _mm_or_si128(_mm_cmpeq_epi8(block, drop[2]), _mm_cmpeq_epi8(block, drop[3])))))
              : 0;
      if (to_drop == 0) {
        // Written below what is still to be read: the store ends at the end
        // of this block at most.
        if (write != read || changed) {
          _mm_storeu_si128(reinterpret_cast<__m128i*>(bytes + write), out);
        }
        write += 16;
      } else {
        alignas(16) char moved[16];
        _mm_store_si128(reinterpret_cast<__m128i*>(moved), out);
        // Every byte is stored and the output moves on past the kept ones
        // only: no branch on the markers, which stand anywhere. The stores
        // stay below what is still to be read (write <= read + k).
        for (std::size_t k = 0; k < 16; ++k) {
          bytes[write] = moved[k];
          write += ((to_drop >> k) & 1u) ^ 1u;
        }
      }
    }
    // A form cut by the last block goes to the plain way whole; it holds no
    // byte to drop, so it is the last `back` bytes written. A letter among
    // them gets its own lead back, for the plain way to map with its second
    // byte, which is still as it came.
    if (carried != 0 && _mm_movemask_epi8(carried_letter) != 0) {
      bytes[write - 1] = static_cast<char>(letters.lead);
    }
    progress = {read, write, carried != 0 ? back : 0};
  }
#endif
  return progress;
}

std::string drop_bytes_then_map(std::string text, std::string_view dropped, const CodePointMap& map,
                                const TwoByteLetters& letters) {
  const OnePassProgress progress = drop_and_map_blocks(text, dropped, letters);
  if (progress.read == text.size() && progress.pending == 0) {
    text.resize(progress.written);
    return text;
  }
  // The rest starts a code point of its own, and what was written before
  // it is well formed: mapped apart, the rest gives what mapping the whole
  // would.
  const std::size_t kept = progress.written - progress.pending;
  std::string rest = text.substr(kept, progress.pending);
  rest.append(text, progress.read, std::string::npos);
  drop_bytes(rest, dropped);
  rest = map_two_byte_letters(std::move(rest), map, letters);
  text.resize(kept);
  text += rest;
  return text;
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

std::string comma_to_cedilla(std::string text) {
  return map_two_byte_letters(std::move(text), comma_to_cedilla_map(), kCommaToCedilla);
}

std::string cedilla_to_comma(std::string text) {
  return map_two_byte_letters(std::move(text), cedilla_to_comma_map(), kCedillaToComma);
}

std::string drop_bytes_then_output_form(std::string text, std::string_view dropped,
                                        DiacriticForm form) {
  assert(dropped.size() <= 4);
  return form == DiacriticForm::comma
             ? drop_bytes_then_map(std::move(text), dropped, cedilla_to_comma_map(),
                                   kCedillaToComma)
             : drop_bytes_then_map(std::move(text), dropped, comma_to_cedilla_map(),
                                   kCommaToCedilla);
}

std::string apply_output_alphabet(std::string text, OutputAlphabet alphabet) {
  switch (alphabet) {
    case OutputAlphabet::romanian:
      return fold_foreign_diacritics(text);
    case OutputAlphabet::none:
      return fold_all_diacritics(text);
    case OutputAlphabet::all:
      break;
  }
  return text;
}

std::string apply_output_diacritics(std::string text, DiacriticForm form, OutputAlphabet alphabet) {
  std::string out = form == DiacriticForm::comma ? cedilla_to_comma(std::move(text))
                                                 : comma_to_cedilla(std::move(text));
  return apply_output_alphabet(std::move(out), alphabet);
}

}  // namespace orzu
