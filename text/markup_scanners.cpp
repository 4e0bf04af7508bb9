#include "text/markup_scanners.h"

#include <cassert>
#include <cstddef>

#include "text/ascii.h"

namespace orzu {
namespace {

constexpr std::size_t kNone = std::string_view::npos;

bool is_line_break(char c) { return c == '\n' || c == '\r'; }

// Collects the output of a replace-all scan: the unchanged stretches between
// matches and the replacement of each match.
class Rewriter {
 public:
  explicit Rewriter(std::string_view text) : text_(text) { out_.reserve(text.size()); }

  // The text in [copied, match_begin) stays; the match [match_begin,
  // match_end) is dropped, and the caller appends its replacement next.
  void replace(std::size_t match_begin, std::size_t match_end) {
    out_.append(text_.substr(copied_, match_begin - copied_));
    copied_ = match_end;
  }
  std::string& out() { return out_; }

  std::string finish() {
    out_.append(text_.substr(copied_));
    return std::move(out_);
  }

 private:
  std::string_view text_;
  std::string out_;
  std::size_t copied_ = 0;
};

// Where "\s*" before the marker at `marker` starts: the run of blanks just
// before it, but not before the end of the previous match. Only a match looks
// back, and never past the previous one, so no byte is looked at twice.
std::size_t blanks_before(std::string_view text, std::size_t marker, std::size_t previous_end) {
  std::size_t begin = marker;
  while (begin > previous_end && is_ascii_white_space(text[begin - 1])) --begin;
  return begin;
}

struct Abbreviation {
  std::size_t begin = kNone;  // the opening '#'
  std::size_t end = kNone;    // the closing '#'
};

// The leftmost match of "#.+?#" at or after `from`. The lazy group takes the
// fewest bytes (at least one) before the next '#', and may not hold a line
// break. A search that stops at a line break also rules out every '#' before
// that break, and one that reaches the end rules out the rest of the text,
// so no byte is looked at twice.
Abbreviation find_abbreviation(std::string_view text, std::size_t from) {
  std::size_t open = text.find('#', from);
  while (open != kNone) {
    if (open + 1 >= text.size()) return {};
    if (is_line_break(text[open + 1])) {
      open = text.find('#', open + 2);
      continue;
    }
    std::size_t k = open + 2;
    while (k < text.size() && text[k] != '#' && !is_line_break(text[k])) ++k;
    if (k >= text.size()) return {};
    if (text[k] == '#') return {open, k};
    open = text.find('#', k + 1);
  }
  return {};
}

}  // namespace

std::string replace_script_numbers(std::string_view text, char marker) {
  assert(marker == '^' || marker == '_');
  Rewriter rewriter(text);
  std::size_t previous_end = 0;
  for (std::size_t i = text.find(marker); i != kNone; i = text.find(marker, i + 1)) {
    if (i + 1 >= text.size() || !is_ascii_digit(text[i + 1])) continue;
    std::size_t digits_end = i + 1;
    while (digits_end < text.size() && is_ascii_digit(text[digits_end])) ++digits_end;
    rewriter.replace(blanks_before(text, i, previous_end), digits_end);
    rewriter.out() += ' ';
    rewriter.out().append(text.substr(i + 1, digits_end - i - 1));
    previous_end = digits_end;
    i = digits_end - 1;
  }
  return rewriter.finish();
}

std::string replace_braced_scripts(std::string_view text, char marker) {
  assert(marker == '^' || marker == '_');
  Rewriter rewriter(text);
  std::size_t previous_end = 0;
  for (std::size_t i = text.find(marker); i != kNone; i = text.find(marker, i + 1)) {
    if (i + 1 >= text.size() || text[i + 1] != '{') continue;
    const std::size_t close = text.find('}', i + 2);
    // With no '}' left no later group can close either; stopping here keeps
    // a body full of unclosed "^{" linear.
    if (close == kNone) break;
    rewriter.replace(blanks_before(text, i, previous_end), close + 1);
    rewriter.out() += ' ';
    rewriter.out().append(text.substr(i + 2, close - i - 2));
    previous_end = close + 1;
    i = close;
  }
  return rewriter.finish();
}

std::string expand_abbreviations(std::string_view text, const AbbreviationExpander& expand) {
  Rewriter rewriter(text);
  for (Abbreviation found = find_abbreviation(text, 0); found.begin != kNone;
       found = find_abbreviation(text, found.end + 1)) {
    rewriter.replace(found.begin, found.end + 1);
    rewriter.out() += '#';
    rewriter.out() += expand(text.substr(found.begin + 1, found.end - found.begin - 1));
    rewriter.out() += '#';
  }
  return rewriter.finish();
}

std::string remove_abbreviations(std::string_view text) {
  Rewriter rewriter(text);
  std::size_t from = 0;
  for (Abbreviation found = find_abbreviation(text, from); found.begin != kNone;
       found = find_abbreviation(text, from)) {
    std::size_t end = found.end + 1;
    while (end < text.size() && is_ascii_white_space(text[end])) ++end;
    if (end < text.size() && text[end] == ',') ++end;
    while (end < text.size() && is_ascii_white_space(text[end])) ++end;
    rewriter.replace(found.begin, end);
    from = end;
  }
  return rewriter.finish();
}

}  // namespace orzu
