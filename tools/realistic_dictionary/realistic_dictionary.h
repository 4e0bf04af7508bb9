// feed_realistic_dictionary: everything of a realistic dictionary except the
// word list, handed to the dictionary builder.
//
// From a lexicon (lexicon.h) and a seed it makes the sources with their
// abbreviation tables (sources.h), a few hundred users, and about 1.3
// definitions per lexeme (definition_writer.h), each from a source chosen by
// the sources' weights, a few of them attached to a neighbouring lexeme as
// well. Definition identifiers follow source, then headword order, as a
// dictionary loaded source by source would number them. The builder derives
// `defindex` and `lexem_trigram` itself.
//
// The same lexicon and seed always give the same records in the same order.
// Throws what the builder throws (builder::BuildError). Holds the bodies in
// memory until they are written (about 110 MB at full size).
#pragma once

#include <cstdint>

#include "tools/dictionary_builder/dictionary_writer.h"
#include "tools/realistic_dictionary/lexicon.h"

namespace orzu::realistic {

struct GeneratorOptions {
  uint64_t seed = 1;
};

// Adds sources, users, abbreviations, lexemes and definitions; the caller
// calls finish(). REQUIRES: a non-empty lexicon.
void feed_realistic_dictionary(const Lexicon& lexicon, const GeneratorOptions& options,
                               builder::DictionaryWriter& writer);

}  // namespace orzu::realistic
