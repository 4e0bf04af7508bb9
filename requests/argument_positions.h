// The argument positions of the two dispatch members.
//
//   search            0 the text; 1 to 18 the fields of SearchOptions in
//                     their declared order (kSearchOptionFields): field k at
//                     position k + 1.
//   get_dictionaries  0 alphabet, 1 diacritic form.
// Positions past a member's last are ignored. Constants only (header-only,
// so that a front offering the options can name their positions without
// linking the requests layer).
#pragma once

#include <cstddef>

#include "engine/search_options.h"

namespace orzu {

inline constexpr std::size_t kSearchTextPosition = 0;
inline constexpr std::size_t kSearchPositions = 1 + kSearchOptionFields.size();

inline constexpr std::size_t kDictionaryListAlphabetPosition = 0;
inline constexpr std::size_t kDictionaryListDiacriticFormPosition = 1;
inline constexpr std::size_t kDictionaryListPositions = 2;

// The position of a search option. REQUIRES: field is an entry of
// kSearchOptionFields.
constexpr std::size_t search_position(const SearchOptionField& field) {
  return 1 + static_cast<std::size_t>(&field - kSearchOptionFields.data());
}

}  // namespace orzu
