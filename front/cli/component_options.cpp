#include "front/cli/component_options.h"

#include <velmoraorzu/velmoraorzu.h>

#include <algorithm>
#include <cassert>

namespace orzu::cli {
namespace {

std::vector<ComponentOption> read_options(int32_t dispid) {
  std::vector<ComponentOption> options;
  const uint32_t count = velmoraorzu_option_count(dispid);
  for (uint32_t index = 0; index < count; ++index) {
    ComponentOption option;
    option.name = velmoraorzu_option_name(dispid, index);
    option.kind = velmoraorzu_option_kind(dispid, index);
    option.position = velmoraorzu_option_position(dispid, index);
    option.default_text = velmoraorzu_option_default(dispid, index);
    for (uint32_t w = 0; const char* word = velmoraorzu_option_word(dispid, index, w); ++w) {
      option.words.emplace_back(word);
    }
    options.push_back(std::move(option));
  }
  return options;
}

const std::vector<ComponentOption>& options_of(int32_t dispid) {
  static const std::vector<ComponentOption> search = read_options(VELMORAORZU_DISPID_SEARCH);
  static const std::vector<ComponentOption> dictionary_list =
      read_options(VELMORAORZU_DISPID_GET_DICTIONARIES);
  assert(dispid == VELMORAORZU_DISPID_SEARCH || dispid == VELMORAORZU_DISPID_GET_DICTIONARIES);
  return dispid == VELMORAORZU_DISPID_SEARCH ? search : dictionary_list;
}

}  // namespace

const ComponentOption& component_option(int32_t dispid, std::string_view name) {
  const std::vector<ComponentOption>& options = options_of(dispid);
  const auto found =
      std::find_if(options.begin(), options.end(),
                   [name](const ComponentOption& option) { return option.name == name; });
  assert(found != options.end());
  return *found;
}

std::size_t member_positions(int32_t dispid) {
  std::size_t positions = dispid == VELMORAORZU_DISPID_SEARCH ? kSearchTextPosition + 1 : 0;
  for (const ComponentOption& option : options_of(dispid)) {
    positions = std::max(positions, option.position + 1);
  }
  return positions;
}

}  // namespace orzu::cli
