#include "tools/thesaurus/thesaurus_file.h"

#include <charconv>
#include <cstdint>
#include <fstream>
#include <iterator>

#include "text/utf8.h"

namespace orzu::thesaurus {
namespace {

class LineReader {
 public:
  LineReader(std::string_view content, const std::string& name) : rest_(content), name_(name) {}

  bool next(std::string_view& line) {
    if (rest_.empty()) return false;
    const std::size_t end = rest_.find('\n');
    line = rest_.substr(0, end);
    rest_.remove_prefix(end == std::string_view::npos ? rest_.size() : end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    ++number_;
    if (first_invalid_utf8_offset(line)) fail("the line is not valid UTF-8");
    return true;
  }

  std::size_t number() const { return number_; }

  [[noreturn]] void fail(const std::string& what) const {
    throw ThesaurusFormatError(name_ + ":" + std::to_string(number_) + ": " + what);
  }

 private:
  std::string_view rest_;
  const std::string& name_;
  std::size_t number_ = 0;
};

std::vector<std::string> split_bars(std::string_view line) {
  std::vector<std::string> fields;
  while (true) {
    const std::size_t bar = line.find('|');
    fields.emplace_back(line.substr(0, bar));
    if (bar == std::string_view::npos) return fields;
    line.remove_prefix(bar + 1);
  }
}

}  // namespace

Thesaurus read_thesaurus(std::string_view content, const std::string& name) {
  if (content.substr(0, 3) == "\xEF\xBB\xBF") content.remove_prefix(3);
  LineReader reader(content, name);
  std::string_view line;
  if (!reader.next(line) || line != "UTF-8") {
    reader.fail("the first line must name the encoding UTF-8");
  }
  Thesaurus thesaurus;
  while (reader.next(line)) {
    if (line.empty()) continue;
    const std::size_t bar = line.rfind('|');
    std::size_t count = 0;
    const char* digits = bar == std::string_view::npos ? nullptr : line.data() + bar + 1;
    const char* end = line.data() + line.size();
    if (digits == nullptr || digits == end || std::from_chars(digits, end, count).ptr != end) {
      reader.fail("expected an entry line 'headword|number of meanings'");
    }
    ThesaurusEntry entry{reader.number(), std::string(line.substr(0, bar)), {}};
    for (std::size_t k = 0; k < count; ++k) {
      if (!reader.next(line)) {
        reader.fail("the entry '" + entry.headword + "' of line " + std::to_string(entry.line) +
                    " announces " + std::to_string(count) + " meanings; the file ends after " +
                    std::to_string(k));
      }
      std::vector<std::string> fields = split_bars(line);
      ThesaurusMeaning meaning{reader.number(), std::move(fields.front()), {}};
      meaning.synonyms.assign(std::make_move_iterator(fields.begin() + 1),
                              std::make_move_iterator(fields.end()));
      entry.meanings.push_back(std::move(meaning));
    }
    thesaurus.entries.push_back(std::move(entry));
  }
  return thesaurus;
}

std::string read_whole_file(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) throw ThesaurusFormatError(path + ": cannot read the file");
  std::string content((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  if (file.bad()) throw ThesaurusFormatError(path + ": read error");
  return content;
}

}  // namespace orzu::thesaurus
