#include "text/definition_formatter.h"

#include <algorithm>
#include <cstddef>

#include "text/markup_scanners.h"
#include "text/utf8.h"
#include "text/utf8_reader.h"

namespace orzu {
namespace {

constexpr std::string_view kBrokenBar = "\xC2\xA6";  // U+00A6, for "**"
constexpr std::string_view kBullet = "\xE2\x80\xA2";  // U+2022, for "*"

// The asterisks and the percent signs, in one scan: "**" pairs taken from the
// left become a broken bar, the asterisks left over a bullet, and '%' goes. The pairs are read in
// the body as it stands, so "*%*" gives two bullets, as it would if '%' were
// removed only after the asterisks.
std::string replace_asterisks_and_percent(std::string_view body) {
  std::string out;
  out.reserve(body.size() + body.size() / 4);
  std::size_t copied = 0;
  for (std::size_t i = 0; i < body.size(); ++i) {
    const char c = body[i];
    if (c != '*' && c != '%') continue;
    out.append(body.substr(copied, i - copied));
    if (c == '*') {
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

std::string remove_markers(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t copied = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c != '@' && c != '#' && c != '$') continue;
    out.append(text.substr(copied, i - copied));
    copied = i + 1;
  }
  out.append(text.substr(copied));
  return out;
}

bool contains(std::string_view text, char c) { return text.find(c) != std::string_view::npos; }

}  // namespace

std::string format_markup(std::string body, const FormatSettings& settings,
                          const AbbreviationExpander& expand) {
  std::string text = replace_asterisks_and_percent(body);
  // Most bodies hold no superscript or subscript at all: a look for the
  // marker byte spares them the copies. The four steps keep their order
  // ("^{_2}" depends on it), and none of them makes a new marker.
  const bool superscripts = contains(text, '^');
  const bool subscripts = contains(text, '_');
  if (superscripts) text = replace_script_numbers(text, '^');
  if (subscripts) text = replace_script_numbers(text, '_');
  if (superscripts) text = replace_braced_scripts(text, '^');
  if (subscripts) text = replace_braced_scripts(text, '_');
  if (settings.shorten) text = shorten(std::move(text), settings.truncate_length);
  switch (settings.abbreviations) {
    case AbbreviationMode::expanded:
      if (expand) text = expand_abbreviations(text, expand);
      break;
    case AbbreviationMode::none:
      text = remove_abbreviations(text);
      break;
    case AbbreviationMode::original:
      break;
  }
  return remove_markers(text);
}

}  // namespace orzu
