// The thesaurus file format of mythes-ro (th_ro_RO_v2.dat), read as it is.
//
//   UTF-8                               the encoding, on the first line
//   frumos|2                            a headword and its number of meanings
//   (adj)|arătos|atrăgător|(înv.) chipeș    one line per meaning: a part of
//   (subst)|frumusețe                       speech, then the synonyms
//
// A headword may come back in a later entry. The reader keeps every field as
// written (the clean-up is thesaurus_cleanup.h's business); it only splits
// the lines and checks the structure: the encoding line, a count after the
// last '|' of each entry line, and that many meaning lines after it. A line
// ending in CR is read without it.
//
// read_thesaurus throws ThesaurusFormatError ("name:line: what is wrong") at
// the first structural fault; bytes that are not UTF-8 are a fault too, since
// the text form of the dictionary must be UTF-8. Pure; safe on any thread.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace orzu::thesaurus {

struct ThesaurusMeaning {
  std::size_t line = 0;
  std::string part_of_speech;         // the first field, as written ("(adj)", "s    ", ...)
  std::vector<std::string> synonyms;  // the further fields, as written
};

struct ThesaurusEntry {
  std::size_t line = 0;
  std::string headword;
  std::vector<ThesaurusMeaning> meanings;
};

struct Thesaurus {
  std::vector<ThesaurusEntry> entries;
};

class ThesaurusFormatError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// `name` names the input in messages.
Thesaurus read_thesaurus(std::string_view content, const std::string& name);

// Reads a whole file; throws ThesaurusFormatError when it cannot.
std::string read_whole_file(const std::string& path);

}  // namespace orzu::thesaurus
