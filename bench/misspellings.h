// draw_misspellings: long misspellings drawn from a dictionary's own forms,
// for the programs that compare answers of the trigram path.
//
// A random form of at least five letters, written with its diacritics or
// without them (alternately), changed by one edit: a letter replaced,
// inserted or deleted, or two neighbours swapped, the letters drawn from a-z
// and ă â î ș ț. A text is kept when the trigram path serves it: its form
// without diacritics has at least five bytes, and no form is written as it
// is, with or without diacritics, so that the exact look-up finds nothing
// and `similar_fallback` runs. Each text once. Two files with the same
// `lexem` table give the same texts for the same seed. Throws
// std::runtime_error when the file cannot be read. One thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace orzu::bench {

std::vector<std::string> draw_misspellings(const std::string& database, std::size_t count,
                                           uint64_t seed);

}  // namespace orzu::bench
