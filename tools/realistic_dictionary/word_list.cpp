#include "tools/realistic_dictionary/word_list.h"

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <unordered_set>

namespace orzu::realistic {
namespace {

void strip_line_end(std::string& line) {
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
}

// One line of the .dic file: the stem is the text before the first '/', the
// flags the text after it; morphological fields, if any, follow a blank or a
// tab and are dropped.
DicEntry parse_dic_line(std::string line) {
  const auto blank = line.find_first_of(" \t");
  if (blank != std::string::npos) line.resize(blank);
  const auto slash = line.find('/');
  if (slash == std::string::npos) return DicEntry{std::move(line), {}};
  return DicEntry{line.substr(0, slash), line.substr(slash + 1)};
}

std::string shell_quoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) {
    if (c == '\'') {
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

struct PipeCloser {
  void operator()(FILE* pipe) const { pclose(pipe); }
};

// Runs unmunch and returns its standard output; its progress chatter on
// standard error is discarded.
std::string run_unmunch(const WordListSource& source) {
  const std::string command = shell_quoted(source.unmunch_program) + " " +
                              shell_quoted(source.dic.string()) + " " +
                              shell_quoted(source.aff.string()) + " 2>/dev/null";
  std::unique_ptr<FILE, PipeCloser> pipe(popen(command.c_str(), "r"));
  if (!pipe) throw std::runtime_error("cannot run " + command);
  std::string output;
  char buffer[1 << 16];
  std::size_t read = 0;
  while ((read = fread(buffer, 1, sizeof buffer, pipe.get())) > 0) output.append(buffer, read);
  const int status = pclose(pipe.release());
  if (status != 0 || output.empty()) {
    throw std::runtime_error("unmunch failed (is hunspell-tools installed?): " + command);
  }
  return output;
}

std::string cache_header(const WordListSource& source) {
  std::error_code error;
  const auto size = std::filesystem::file_size(source.dic, error);
  return "# orzu word list v2: " + source.dic.string() + " " +
         (error ? std::string("?") : std::to_string(size));
}

}  // namespace

std::vector<DicEntry> read_dic_entries(std::istream& dic) {
  std::vector<DicEntry> entries;
  std::string line;
  bool first = true;
  while (std::getline(dic, line)) {
    strip_line_end(line);
    if (first) {  // the entry count
      first = false;
      continue;
    }
    DicEntry entry = parse_dic_line(std::move(line));
    if (!entry.stem.empty()) entries.push_back(std::move(entry));
  }
  return entries;
}

std::vector<std::string> read_dic_stems(std::istream& dic) {
  std::vector<std::string> stems;
  for (DicEntry& entry : read_dic_entries(dic)) stems.push_back(std::move(entry.stem));
  return stems;
}

WordList group_forms(const std::vector<std::string>& stems, std::istream& expanded) {
  std::vector<DicEntry> entries;
  entries.reserve(stems.size());
  for (const std::string& stem : stems) entries.push_back(DicEntry{stem, {}});
  return group_forms(entries, expanded);
}

WordList group_forms(const std::vector<DicEntry>& entries, std::istream& expanded) {
  WordList words;
  words.reserve(entries.size());
  std::unordered_set<std::string> seen;  // forms of the current entry
  std::size_t next_stem = 0;
  std::string line;
  while (std::getline(expanded, line)) {
    strip_line_end(line);
    if (line.empty()) continue;
    if (next_stem < entries.size() && line == entries[next_stem].stem) {
      words.push_back(StemEntry{entries[next_stem].stem, {line}, entries[next_stem].flags});
      seen.clear();
      seen.insert(line);
      ++next_stem;
    } else if (!words.empty() && seen.insert(line).second) {
      words.back().forms.push_back(line);
    }
  }
  return words;
}

void write_word_list(const WordList& words, const std::string& header, std::ostream& out) {
  out << header << '\n';
  for (const StemEntry& entry : words) {
    out << entry.stem;
    if (!entry.flags.empty()) out << '/' << entry.flags;
    for (const std::string& form : entry.forms) out << '\t' << form;
    out << '\n';
  }
}

bool read_word_list(std::istream& in, const std::string& expected_header, WordList& words) {
  std::string line;
  if (!std::getline(in, line) || line != expected_header) return false;
  words.clear();
  while (std::getline(in, line)) {
    if (line.empty()) continue;
    StemEntry entry;
    std::size_t start = 0;
    bool is_stem = true;
    while (true) {
      const auto tab = line.find('\t', start);
      std::string field =
          line.substr(start, tab == std::string::npos ? std::string::npos : tab - start);
      if (is_stem) {
        // "stem/FLAGS": a stem never holds '/', which ends it in the .dic file.
        const auto slash = field.find('/');
        if (slash != std::string::npos) {
          entry.flags = field.substr(slash + 1);
          field.resize(slash);
        }
        entry.stem = std::move(field);
        is_stem = false;
      } else {
        entry.forms.push_back(std::move(field));
      }
      if (tab == std::string::npos) break;
      start = tab + 1;
    }
    words.push_back(std::move(entry));
  }
  return true;
}

WordList load_word_list(const WordListSource& source, const std::filesystem::path& cache) {
  const std::string header = cache_header(source);
  WordList words;
  if (!cache.empty()) {
    std::ifstream in(cache, std::ios::binary);
    if (in && read_word_list(in, header, words)) return words;
  }

  std::ifstream dic(source.dic, std::ios::binary);
  if (!dic) throw std::runtime_error("cannot read " + source.dic.string());
  const std::vector<DicEntry> entries = read_dic_entries(dic);
  std::istringstream expanded(run_unmunch(source));
  words = group_forms(entries, expanded);

  if (!cache.empty()) {
    std::filesystem::create_directories(cache.parent_path());
    // A private temporary name: two builds may fill the same cache at once.
    const auto temporary =
        std::filesystem::path(cache.string() + ".partial." + std::to_string(getpid()));
    {
      std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
      if (!out) throw std::runtime_error("cannot write " + temporary.string());
      write_word_list(words, header, out);
      if (!out) throw std::runtime_error("cannot write " + temporary.string());
    }
    std::filesystem::rename(temporary, cache);
  }
  return words;
}

WordListSource romanian_word_list() {
  return WordListSource{ORZU_HUNSPELL_RO_DIC, ORZU_HUNSPELL_RO_AFF, "unmunch"};
}

std::filesystem::path romanian_word_list_cache() { return ORZU_HUNSPELL_WORD_LIST_CACHE; }

}  // namespace orzu::realistic
