// The records a dictionary is made of, as the dictionary builder takes them.
//
// These are plain values that mirror the tables of the dictionary database:
// a source with its abbreviations, a user, a lexeme (headword) with its
// inflected forms, and a definition with the lexemes it belongs to. The
// derived tables (word positions, trigram index) are not records: the
// writer computes them (see dictionary_writer.h).
//
// canonical_word and make_form bring a written word to the form in which the
// engine compares words: foreign diacritics folded, lower case, comma-below
// letters (the same steps as the engine's query normalisation). Pure
// functions, safe on any thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orzu::builder {

struct SourceRecord {
  int32_t id = 0;
  std::string shortname;
  std::string name;  // stored as written (cedilla or comma-below letters)
};

struct UserRecord {
  int64_t id = 0;
  std::string name;
};

// One entry of a source's abbreviation table. An empty description is
// stored as NULL: the abbreviation is listed but expands to itself.
struct AbbreviationRecord {
  int32_t source_id = 0;
  std::string abbrev;  // exactly as written between '#' signs in the bodies
  std::string description;
};

// One inflected form: one row of table `lexem`.
struct FormRecord {
  std::string inflection;      // without diacritics
  std::string inflection_dia;  // with diacritics, comma-below letters, lower case
};

struct LexemeRecord {
  int64_t id = 0;
  std::string headword;  // column `lexem`, kept as written
  std::vector<FormRecord> forms;
};

struct DefinitionRecord {
  int64_t id = 0;
  std::string body;  // in the definition markup
  int32_t source_id = 0;
  int64_t user_id = 0;
  std::vector<int64_t> lexeme_ids;  // distinct; the rows of `lexem_definition`
};

// Foreign diacritics folded, lower case, cedilla s/t turned into comma-below.
std::string canonical_word(std::string_view written);

// The form record of a written word: inflection_dia = canonical_word(written),
// inflection = the same with every diacritic folded.
FormRecord make_form(std::string_view written);

}  // namespace orzu::builder
