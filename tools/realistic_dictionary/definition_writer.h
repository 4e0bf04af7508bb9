// DefinitionWriter: invents definition bodies in the dictionary markup.
//
// A body is made of the words of the lexicon itself, so that the word
// positions table and the full-text search see real forms: content words
// follow a Zipf-like frequency over a fixed shuffle of the lexemes (a few
// words are very common, most are rare), function words ("de", "la", "și",
// ...) are mixed in as in running text. The markup is the one the formatter
// resolves: @headword@, $italic forms$, #abbreviations# from the source's own
// table (now and then one it does not list), ^2 and _2 and ^{..} groups,
// ** before expressions, * before sub-senses and %spaced% words.
//
// Lengths follow the source's style: entries of the large general sources
// range from a few words to a few thousand bytes (log-normal, median about
// thirty words), synonym lists and morphological entries stay short.
//
// The writer only reads the lexicon and the sources, which must outlive it;
// write() draws everything from the generator it is given, so a body is a
// pure function of that generator's state. Safe to call from several
// threads, each with its own generator.
#pragma once

#include <string>
#include <vector>

#include "tools/realistic_dictionary/lexicon.h"
#include "tools/realistic_dictionary/random.h"
#include "tools/realistic_dictionary/sources.h"

namespace orzu::realistic {

class DefinitionWriter {
 public:
  // REQUIRES: a non-empty lexicon. The order of common words comes from seed.
  DefinitionWriter(const Lexicon& lexicon, const std::vector<GeneratedSource>& sources,
                   uint64_t seed);

  std::string write(const LexemeEntry& lexeme, const GeneratedSource& source,
                    SeededRandom& random) const;

 private:
  enum class Style { full, synonyms, morphology };

  struct SourceAbbreviations {
    // Per kind: what the source's table lists.
    std::vector<std::vector<std::string>> by_kind;
  };

  Style style_of(const GeneratedSource& source) const;
  const std::string& abbreviation(const GeneratedSource& source, AbbreviationKind kind,
                                  SeededRandom& random) const;
  const LexemeForm& content_form(SeededRandom& random) const;
  std::string content_word(SeededRandom& random) const;

  void write_head(const LexemeEntry& lexeme, bool upper, std::string& body) const;
  void write_sentence(const GeneratedSource& source, int words, SeededRandom& random,
                      std::string& body) const;
  void write_full(const LexemeEntry& lexeme, const GeneratedSource& source, SeededRandom& random,
                  std::string& body) const;
  void write_synonyms(const LexemeEntry& lexeme, const GeneratedSource& source,
                      SeededRandom& random, std::string& body) const;
  void write_morphology(const LexemeEntry& lexeme, const GeneratedSource& source,
                        SeededRandom& random, std::string& body) const;

  const Lexicon& lexicon_;
  // Indexes of common-noun lexemes, most frequent first.
  std::vector<std::size_t> frequency_order_;
  WeightedChoice frequency_;
  WeightedChoice function_word_frequency_;
  // Lexemes that carry a homonym number, for cross-references.
  std::vector<std::size_t> homonyms_;
  // Indexed by source id (0 unused).
  std::vector<SourceAbbreviations> source_abbreviations_;
  std::vector<std::vector<std::string>> catalogue_by_kind_;
};

// A log-normal draw rounded to a whole number of words, within [low, high].
int lognormal_words(SeededRandom& random, double median, double sigma, int low, int high);

}  // namespace orzu::realistic
