#include "text/regex/tests/regex_cases.h"

#include <fstream>
#include <iterator>
#include <utility>

namespace orzu::test {
namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";
constexpr std::string_view kHeading =
    "# Regular-expression cases, written by record_regex_cases (see regex_cases.h):\n"
    "# a pattern per line, then a line per subject: tab, subject, tab, answer.\n"
    "# Bytes below 0x20, 0x7F, '#' and '%' are written %HH; an empty line is the empty pattern.\n";

// '#' too, so that no row reads as a comment.
bool needs_escape(unsigned char byte) {
  return byte < 0x20 || byte == 0x7F || byte == '%' || byte == '#';
}

std::string escaped(std::string_view text) {
  std::string out;
  for (const unsigned char byte : text) {
    if (needs_escape(byte)) {
      out += '%';
      out += kHexDigits[byte >> 4];
      out += kHexDigits[byte & 15];
    } else {
      out += static_cast<char>(byte);
    }
  }
  return out;
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::optional<std::string> unescaped(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    if (i + 2 >= text.size()) return std::nullopt;
    const int high = hex_value(text[i + 1]);
    const int low = hex_value(text[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    out += static_cast<char>(high * 16 + low);
    i += 2;
  }
  return out;
}

// The words of the answers, in the order of RegexExpectation.
constexpr std::string_view kAnswerWords[] = {"match", "no match", "refused"};

std::string_view answer_word(RegexExpectation expected) {
  return kAnswerWords[static_cast<std::size_t>(expected)];
}

std::optional<RegexExpectation> answer_of(std::string_view word) {
  for (std::size_t i = 0; i < std::size(kAnswerWords); ++i) {
    if (kAnswerWords[i] == word) return static_cast<RegexExpectation>(i);
  }
  return std::nullopt;
}

std::vector<std::string_view> fields_of(std::string_view line) {
  std::vector<std::string_view> fields;
  for (std::size_t begin = 0;;) {
    const std::size_t tab = line.find('\t', begin);
    fields.push_back(line.substr(begin, tab - begin));
    if (tab == std::string_view::npos) return fields;
    begin = tab + 1;
  }
}

std::string with_note(std::string line, const std::string& note) {
  if (!note.empty()) line += '\t' + note;
  return line + '\n';
}

}  // namespace

std::string format_regex_cases(const std::vector<RegexCase>& rows) {
  std::string text(kHeading);
  const std::string* pattern = nullptr;
  for (const RegexCase& row : rows) {
    if (row.expected == RegexExpectation::kRefused) {
      text += with_note(escaped(row.pattern) + "\trefused", row.note);
      pattern = nullptr;
      continue;
    }
    if (pattern == nullptr || *pattern != row.pattern) {
      text += escaped(row.pattern) + '\n';
      pattern = &row.pattern;
    }
    text += with_note('\t' + escaped(row.subject) + '\t' + std::string(answer_word(row.expected)),
                      row.note);
  }
  return text;
}

std::optional<std::vector<RegexCase>> parse_regex_cases(std::string_view text) {
  std::vector<RegexCase> rows;
  std::optional<std::string> pattern;  // the accepted pattern the subjects below belong to
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (!line.empty() && line.front() == '#') continue;
    const std::vector<std::string_view> fields = fields_of(line);
    if (!line.empty() && line.front() == '\t') {
      // "", subject, answer [, note]
      if (!pattern || fields.size() < 3 || fields.size() > 4) return std::nullopt;
      const std::optional<std::string> subject = unescaped(fields[1]);
      const std::optional<RegexExpectation> answer = answer_of(fields[2]);
      if (!subject || !answer || *answer == RegexExpectation::kRefused) return std::nullopt;
      rows.push_back({*pattern, *subject, *answer,
                      fields.size() == 4 ? std::string(fields[3]) : std::string()});
      continue;
    }
    pattern = unescaped(fields[0]);
    if (!pattern || fields.size() > 3) return std::nullopt;
    if (fields.size() == 1) continue;
    if (answer_of(fields[1]) != RegexExpectation::kRefused) return std::nullopt;
    rows.push_back({*pattern, "", RegexExpectation::kRefused,
                    fields.size() == 3 ? std::string(fields[2]) : std::string()});
    pattern.reset();
  }
  return rows;
}

std::optional<std::vector<RegexCase>> read_regex_cases(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  const std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  return parse_regex_cases(text);
}

}  // namespace orzu::test
