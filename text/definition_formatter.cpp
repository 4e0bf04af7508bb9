#include "text/definition_formatter.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

#include "text/diacritic_variants.h"
#include "text/markup_scanners.h"
#include "text/utf8.h"
#include "text/utf8_reader.h"

namespace orzu {
namespace {

constexpr std::string_view kBrokenBar = "\xC2\xA6";   // U+00A6, for "**"
constexpr std::string_view kBullet = "\xE2\x80\xA2";  // U+2022, for "*"

// The asterisks and the percent signs, in one scan: "**" pairs taken from the
// left become a broken bar, the asterisks left over a bullet, and '%' goes. The pairs are read in
// the body as it stands, so "*%*" gives two bullets, as it would if '%' were
// removed only after the asterisks.
// The offset of the next '*' or '%' at or after `from`, or the size. Both are
// rare in a body, so each is looked for with memchr and the answer kept
// until the scan passes it.
class AsteriskOrPercentFinder {
 public:
  explicit AsteriskOrPercentFinder(std::string_view text)
      : text_(text), asterisk_(find('*', 0)), percent_(find('%', 0)) {}

  std::size_t next(std::size_t from) {
    if (asterisk_ < from) asterisk_ = find('*', from);
    if (percent_ < from) percent_ = find('%', from);
    return std::min(asterisk_, percent_);
  }

 private:
  std::size_t find(char c, std::size_t from) const {
    const std::size_t found = text_.find(c, from);
    return found == std::string_view::npos ? text_.size() : found;
  }

  std::string_view text_;
  std::size_t asterisk_;
  std::size_t percent_;
};

std::string replace_asterisks_and_percent(std::string_view body) {
  std::string out;
  out.reserve(body.size() + body.size() / 8);
  AsteriskOrPercentFinder finder(body);
  std::size_t copied = 0;
  for (std::size_t i = finder.next(0); i < body.size(); i = finder.next(copied)) {
    out.append(body.substr(copied, i - copied));
    if (body[i] == '*') {
      if (i + 1 < body.size() && body[i + 1] == '*') {
        out += kBrokenBar;
        ++i;
      } else {
        out += kBullet;
      }
    }
    copied = i + 1;
  }
  out.append(body.substr(copied));
  return out;
}

// The first `length` code points, re-encoded, when the text has more; the
// text itself otherwise. The cut counts code points as utf8_decode reads
// them, so a stray byte counts as one and comes back as its Latin-1 letter.
std::string shorten(std::string text, int32_t length) {
  const auto limit = static_cast<std::size_t>(std::max<int32_t>(length, 0));
  // Every code point takes at least one byte.
  if (text.size() <= limit) return text;
  std::string prefix;
  prefix.reserve(std::min(text.size(), limit * 4));
  Utf8Reader reader(text);
  for (std::size_t count = 0; !reader.at_end(); ++count) {
    const char32_t cp = reader.next();
    if (count == limit) return prefix;
    utf8_encode_code_point(cp, prefix);
  }
  return text;
}

bool is_marker(char c) { return c == '@' || c == '#' || c == '$'; }

// True when one of the eight bytes of `word` is a marker. (v - 0x01..) & ~v
// & 0x80.. is non-zero exactly when some byte of v is zero.
bool holds_marker(uint64_t word) {
  constexpr uint64_t kOnes = 0x0101010101010101ULL;
  constexpr uint64_t kHighBits = 0x8080808080808080ULL;
  const auto has_zero_byte = [](uint64_t v) { return (v - kOnes) & ~v & kHighBits; };
  return (has_zero_byte(word ^ (kOnes * '@')) | has_zero_byte(word ^ (kOnes * '#')) |
          has_zero_byte(word ^ (kOnes * '$'))) != 0;
}

// In place, as the markers only ever shrink the text. Eight bytes without a
// marker move as one word; the others one by one.
void remove_markers(std::string& text) {
  char* const bytes = text.data();
  const std::size_t size = text.size();
  std::size_t read = 0;
  std::size_t write = 0;
  while (read < size) {
    if (read + 8 <= size) {
      uint64_t word;
      std::memcpy(&word, bytes + read, sizeof word);
      if (!holds_marker(word)) {
        // write <= read, and the eight bytes were read before this store.
        std::memcpy(bytes + write, &word, sizeof word);
        read += 8;
        write += 8;
        continue;
      }
    }
    const std::size_t stop = std::min(read + 8, size);
    for (; read < stop; ++read) {
      const char c = bytes[read];
      bytes[write] = c;
      write += is_marker(c) ? 0 : 1;
    }
  }
  text.resize(write);
}

bool contains(std::string_view text, char c) { return text.find(c) != std::string_view::npos; }

}  // namespace

std::string format_markup(std::string_view body, const FormatSettings& settings,
                          const AbbreviationExpander& expand) {
  // Each step runs only when its marker byte is in the text: a step with
  // nothing to match gives its input back unchanged. The first makes the
  // text its own copy, or else the body is copied as it is.
  std::string text = contains(body, '*') || contains(body, '%')
                         ? replace_asterisks_and_percent(body)
                         : std::string(body);
  // Most bodies hold no superscript or subscript at all: a look for the
  // marker byte spares them the copies. The four steps keep their order
  // ("^{_2}" depends on it), and none of them makes a new marker.
  const bool superscripts = contains(text, '^');
  const bool subscripts = contains(text, '_');
  if (superscripts) text = replace_script_numbers(std::move(text), '^');
  if (subscripts) text = replace_script_numbers(std::move(text), '_');
  if (superscripts) text = replace_braced_scripts(std::move(text), '^');
  if (subscripts) text = replace_braced_scripts(std::move(text), '_');
  if (settings.shorten) text = shorten(std::move(text), settings.truncate_length);
  switch (settings.abbreviations) {
    case AbbreviationMode::expanded:
      if (expand && contains(text, '#')) text = expand_abbreviations(text, expand);
      break;
    case AbbreviationMode::none:
      if (contains(text, '#')) text = remove_abbreviations(std::move(text));
      break;
    case AbbreviationMode::original:
      break;
  }
  if (!settings.output_form) {
    remove_markers(text);
    return text;
  }
  return drop_bytes_then_output_form(std::move(text), "@#$", *settings.output_form);
}

}  // namespace orzu
