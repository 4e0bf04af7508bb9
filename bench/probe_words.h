// ProbeWords: the query texts of each kind of request, chosen from the
// benchmark's own database so that any dictionary can be measured.
//
// Every text is what a host would pass: one word of letters (or, for the
// search inside definitions, words separated by blanks) that the request's
// input filter keeps whole, in lower case with comma-below letters.
//   exact_hits        forms whose lexemes have definitions;
//   exact_misses      texts that no form matches, with or without diacritics;
//   retry_hits        texts with diacritics that match no form as written
//                     but match one once the diacritics are dropped;
//   scan_typos        four-letter texts one letter away from a form (the
//                     approximate look-up scans for them, or asks the
//                     neighbour table);
//   short_typos       the same of two to four letters, more of them;
//   trigram_typos     longer texts one letter away from a form (the
//                     approximate look-up asks the trigram index), of nine
//                     to fourteen letters;
//   short_trigram_typos the same of five to eight letters, more of them;
//   one_words         single words of middling frequency in the bodies;
//   word_pairs        two frequent words, occurring together somewhere;
//   common_word       the most frequent word of the bodies that is not a
//                     stop word.
// Sampling is deterministic: the same database gives the same words. Lists
// may come out shorter than asked (a tiny dictionary), but never empty for a
// dictionary with definitions; choose_probe_words throws when it cannot
// find any text of a kind.
#pragma once

#include <sqlite3.h>

#include <cstddef>
#include <string>
#include <vector>

namespace orzu::bench {

struct ProbeWords {
  std::vector<std::string> exact_hits;
  std::vector<std::string> exact_misses;
  std::vector<std::string> retry_hits;
  std::vector<std::string> scan_typos;
  std::vector<std::string> short_typos;
  std::vector<std::string> trigram_typos;
  std::vector<std::string> short_trigram_typos;
  std::vector<std::string> one_words;
  std::vector<std::string> word_pairs;
  std::string common_word;
};

// `count` texts per kind at most (fewer for the slow kinds).
ProbeWords choose_probe_words(sqlite3* connection, std::size_t count);

}  // namespace orzu::bench
