// The options of the component's two members as its C interface describes
// them (velmoraorzu_option_* in velmoraorzu.h): the one table the `orzu`
// command offers its options from, as any host would, and the one the
// Python module reads too.
//
// Read from the library on first use (thread-safe) and never changed; the
// references stay valid until the process ends. The command knows its
// options by their names in that table; a name the table lacks is a fault of
// the command itself (it asserts).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orzu::cli {

// `search` takes the text first, before its options.
inline constexpr std::size_t kSearchTextPosition = 0;

struct ComponentOption {
  std::string name;
  int32_t kind = 0;  // VELMORAORZU_ARGUMENT_INT32, _BOOL or _TEXT
  std::size_t position = 0;
  std::string default_text;        // "140", "false", "exact_match"
  std::vector<std::string> words;  // the accepted words of a TEXT option
};

// The option of that name of the member with this DISPID
// (VELMORAORZU_DISPID_SEARCH or _GET_DICTIONARIES).
const ComponentOption& component_option(int32_t dispid, std::string_view name);

// How many argument positions the member reads: one past its last option's
// (search: the text and its 18 options).
std::size_t member_positions(int32_t dispid);

}  // namespace orzu::cli
