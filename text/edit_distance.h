// edit_distance: Levenshtein distance over code points (insert, delete and
// replace cost 1; no transposition). Exact for any input; allocation-free for
// short texts. Pure, safe on any thread.
#pragma once

#include <cstdint>
#include <string_view>

namespace orzu {

int32_t edit_distance(std::string_view a, std::string_view b);

}  // namespace orzu
