// The dictionary sources of the realistic dictionary and their abbreviation
// tables.
//
// A few dozen invented sources, of very different sizes: a handful of large
// general dictionaries that define most headwords and many small specialised
// ones. Every source lists its own abbreviations, drawn from one common
// catalogue of the kinds that Romanian dictionaries use (grammar, register,
// domain, etymology, structure of an entry); some sources word a description
// their own way, and some leave out abbreviations that their bodies still use,
// so that an expansion can miss. Everything is a pure function of the seed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/realistic_dictionary/random.h"

namespace orzu::realistic {

// What an abbreviation is for, so that the body writer can put it in the
// right place.
enum class AbbreviationKind { grammar, register_, domain, language, structure };

struct CatalogueAbbreviation {
  const char* abbrev;       // as written between '#' signs
  const char* description;  // the expansion
  AbbreviationKind kind;
};

// Every abbreviation the bodies may use.
const std::vector<CatalogueAbbreviation>& abbreviation_catalogue();

struct AbbreviationEntry {
  std::string abbrev;
  std::string description;
};

struct GeneratedSource {
  int32_t id = 0;
  std::string shortname;
  std::string name;
  // Relative share of the definitions.
  double weight = 1;
  std::vector<AbbreviationEntry> abbreviations;
};

// The sources, identifiers from 1, with their abbreviation tables.
std::vector<GeneratedSource> make_sources(SeededRandom random);

}  // namespace orzu::realistic
