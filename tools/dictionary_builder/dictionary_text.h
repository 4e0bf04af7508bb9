// The text form of a dictionary: a reviewable, line-based UTF-8 file from
// which orzu-build writes the database. data/README.md describes the format
// for dictionary maintainers; in short:
//
//   # a comment (a line whose first non-blank character is '#')
//   [sources]
//   1 | DVR | Dicționarul Velmora al limbii române
//   [users]
//   1 | ana.pop
//   [abbreviations]
//   1 | s. f. | substantiv feminin        (source id | abbreviation | description)
//   [lexemes]
//   1 | casă | casă, casa, case, casele, casei, caselor
//   [definitions]
//   1 | 1 | 1 | casă | @CASĂ,@ #s. f.# Clădire în care locuiesc oameni.
//
// Fields are separated by '|' and trimmed; the last field of a line takes the
// rest of it, so a name, a description or a body may hold '|'. A definition
// names its lexemes by id or by headword (a headword that names exactly one
// lexeme). Forms are written as a reader writes them and brought to the
// stored columns by make_form (dictionary_records.h). Sections may come in any
// order and repeat; references are resolved once every input is read.
//
// parse_dictionary_text reads every input and either returns the whole
// dictionary or throws TextFormatError with every problem found (up to a
// limit), each as "file:line: what is wrong". Besides the errors it finds
// what the builder accepts but a maintainer should look at, the warnings of
// text_warnings.h; of these it repairs only duplicate forms, which it drops.
// Pure apart from read_dictionary_file, which reads a file; safe on any
// thread.
#pragma once

#include <filesystem>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "tools/dictionary_builder/dictionary_records.h"
#include "tools/dictionary_builder/text_warnings.h"

namespace orzu::builder {

struct DictionaryText {
  std::vector<SourceRecord> sources;
  std::vector<UserRecord> users;
  std::vector<AbbreviationRecord> abbreviations;
  std::vector<LexemeRecord> lexemes;
  std::vector<DefinitionRecord> definitions;
};

// One input: the name used in messages and its whole content.
struct TextInput {
  std::string name;
  std::string content;
};

class TextFormatError : public std::runtime_error {
 public:
  explicit TextFormatError(std::vector<std::string> messages);
  // Each "file:line: what is wrong", in the order found; what() joins them
  // with line feeds.
  const std::vector<std::string>& messages() const { return messages_; }

 private:
  std::vector<std::string> messages_;
};

// At most this many problems are reported; a last message says that the
// reading stopped.
inline constexpr std::size_t kMaxReportedProblems = 50;

// The warnings are added to `warnings` when it is given (also when the
// errors are thrown, as far as the reading got).
DictionaryText parse_dictionary_text(std::span<const TextInput> inputs,
                                     TextWarnings* warnings = nullptr);

// Reads a file whole, named in messages as given. Throws TextFormatError
// ("NAME: cannot read: REASON") when it cannot be read.
TextInput read_dictionary_file(const std::filesystem::path& path);

}  // namespace orzu::builder
