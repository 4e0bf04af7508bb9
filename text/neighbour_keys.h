// neighbour_keys: keys that any two texts within one edit of each other
// share, for finding the forms near a short query without measuring every
// form.
//
// The keys of a text of n code points are the text itself and its n
// one-deletion variants (the text without its code point i), each written
// as utf8_encode writes the code points that utf8_decode reads (so a stray
// byte and the character it stands for give the same key), without repeats,
// in that order. Two texts at edit distance at most 1 (text/edit_distance.h)
// always share a key: equal texts share themselves, a replaced code point
// leaves the same text once deleted from both, and a shorter text that is
// the other with one code point deleted is one of its keys. The converse
// does not hold ('ab' and 'ba' share 'a' at distance 2), so callers measure
// the candidates a key finds.
//
// Texts of at most kNeighbourFormMaxCodePoints code points are the forms a
// neighbour table keeps; they cover every form within one edit of a query of
// at most kNeighbourQueryMaxBytes bytes. Pure, safe on any thread; any bytes
// are accepted.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace orzu {

// A query of this many bytes has at most as many code points, and a form
// within one edit of it at most one more.
inline constexpr std::size_t kNeighbourQueryMaxBytes = 4;
inline constexpr std::size_t kNeighbourFormMaxCodePoints = kNeighbourQueryMaxBytes + 1;

std::vector<std::string> neighbour_keys(std::string_view text);

// The number of code points of a text as utf8_decode reads it.
std::size_t code_point_count(std::string_view text);

}  // namespace orzu
