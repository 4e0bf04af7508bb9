// The word list behind the realistic dictionary: every stem of a hunspell
// dictionary with the word forms that its affix rules produce.
//
// `unmunch` expands a .dic/.aff pair into one form per line, entry by entry
// in the order of the .dic file, each entry's own stem first. group_forms()
// cuts that stream back into entries by walking the .dic stems alongside it;
// a form of one entry that happens to equal the next entry's stem starts that
// entry a little early, which moves a few forms between neighbours and is of
// no consequence here.
//
// Expansion takes a second and its output is 45 MB, so load_word_list()
// keeps the grouped list in a cache file (one entry per line: the stem and
// its flags as in the .dic file, then its distinct forms, separated by tabs,
// under a header naming the .dic file and its size) and reuses it while the
// header still matches.
//
// Every function throws std::runtime_error with a readable message when a
// file cannot be read or written or `unmunch` cannot run. Not thread-safe
// only in the sense that two processes writing one cache file race; the
// cache is written to a temporary name and renamed into place.
#pragma once

#include <filesystem>
#include <istream>
#include <string>
#include <vector>

namespace orzu::realistic {

struct StemEntry {
  std::string stem;                // as written in the .dic file, flags removed
  std::vector<std::string> forms;  // distinct, in unmunch order, the stem first
  std::string flags = {};          // the entry's affix flags, "" when it has none
};

// One line of a .dic file.
struct DicEntry {
  std::string stem;
  std::string flags;
};

using WordList = std::vector<StemEntry>;

// The entries of a .dic file: its first line is the entry count, every
// further non-empty line is "stem" or "stem/FLAGS", perhaps followed by
// morphological fields after a blank or a tab.
std::vector<DicEntry> read_dic_entries(std::istream& dic);
// The same without the flags.
std::vector<std::string> read_dic_stems(std::istream& dic);

// Cuts unmunch's output into one entry per stem (see the header comment).
// Forms before the first stem are dropped. Each entry takes the flags of its
// .dic line; the overload on bare stems leaves them empty.
WordList group_forms(const std::vector<DicEntry>& entries, std::istream& expanded);
WordList group_forms(const std::vector<std::string>& stems, std::istream& expanded);

struct WordListSource {
  std::filesystem::path dic;
  std::filesystem::path aff;
  std::string unmunch_program = "unmunch";
};

// The Romanian word list of hunspell-ro, where the build was told it lies
// (the CMake cache entries ORZU_HUNSPELL_RO_DIC and ORZU_HUNSPELL_RO_AFF,
// Debian's paths by default), expanded by the `unmunch` found on the PATH;
// and the cache of its expanded list in the build tree. Every tool and test
// that reads the list starts from these.
WordListSource romanian_word_list();
std::filesystem::path romanian_word_list_cache();

// The grouped word list, from the cache when it matches the .dic file,
// otherwise by running unmunch (and then writing the cache). An empty cache
// path disables the cache.
WordList load_word_list(const WordListSource& source, const std::filesystem::path& cache);

void write_word_list(const WordList& words, const std::string& header, std::ostream& out);
// Reads a cache written by write_word_list; false when its header differs.
bool read_word_list(std::istream& in, const std::string& expected_header, WordList& words);

}  // namespace orzu::realistic
