// Lexicon: the lexemes of the realistic dictionary and their forms, ready for
// the `lexem` table.
//
// Every entry of the word list becomes one lexeme: its stem is the headword
// (`lexem`, as written), and every distinct form gives one row with
// `inflection_dia` (the form in lower case with comma-below letters) and
// `inflection` (the same without any diacritic). A scale below 1 keeps an
// evenly spread share of the entries, so a small dictionary still covers the
// whole alphabet. Identifiers count from 1 in word-list order. Pure; the
// result is owned by the caller.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/realistic_dictionary/word_list.h"

namespace orzu::realistic {

struct LexemeForm {
  std::string written;         // as the word list writes it (case kept)
  std::string inflection_dia;  // builder::canonical_word of the written form
  std::string inflection;      // inflection_dia without diacritics
};

struct LexemeEntry {
  int64_t id = 0;
  std::string headword;
  // 1, 2, ... among entries with the same headword; 0 for a unique headword.
  int homonym_number = 0;
  std::vector<LexemeForm> forms;  // distinct by inflection_dia, headword first
};

using Lexicon = std::vector<LexemeEntry>;

// REQUIRES: 0 < scale <= 1.
Lexicon make_lexicon(const WordList& words, double scale);

// The form as the lexem table stores it.
LexemeForm normalize_form(const std::string& written);

// Upper case for the Latin letters that Romanian text uses (ASCII, Latin-1,
// Latin Extended-A, s and t with comma below); other code points unchanged.
std::string to_upper_latin(const std::string& text);

}  // namespace orzu::realistic
