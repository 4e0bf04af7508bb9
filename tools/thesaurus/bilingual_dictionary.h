// The Romanian–Spanish dictionary of apertium-es-ro (ro-es.autobil.bin), as
// listed by `lt-print` (transducer_listing.h): one entry per Romanian lemma
// and part of speech, with its Spanish equivalents in the listing's order.
//
//   ploaie<n>        ->  lluvia<n>
//   fi<vbser>        ->  ser<vbser>
//   încremeni<vblex> ->  quedar# de piedra<vblex>     ('#' joins a phrase)
//
// The Romanian side's first tag gives the part of speech, in the
// abbreviations of labels.h ('n' -> "s.", 'vblex' -> "vb."), so that an
// entry joins the thesaurus lexeme of the same headword and part of speech.
// Left out, each counted: Romanian phrases and abbreviations (a lemma of
// other than word characters: a blank, '#', a hyphen, a dot),
// names (proper nouns, capitalised lemmas) and tags of no part of speech.
// The Spanish text is the lemma without its tags, '#' taken out.
//
// Pure; safe on any thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tools/thesaurus/labels.h"

namespace orzu::thesaurus {

struct BilingualEntry {
  std::string lemma;  // Romanian, canonical spelling
  PartOfSpeech part_of_speech;
  std::vector<std::string> equivalents;  // Spanish, each once
};

struct BilingualCounts {
  uint64_t pairs = 0;          // lemma pairs read
  uint64_t phrases = 0;        // Romanian phrases and abbreviations left out
  uint64_t names = 0;          // proper nouns and capitalised lemmas
  uint64_t other_classes = 0;  // tags of no part of speech
  uint64_t entries = 0;
};

std::vector<BilingualEntry> read_bilingual_dictionary(std::string_view listing,
                                                      BilingualCounts& counts);

}  // namespace orzu::thesaurus
