#include "front/member_options.h"

#include <velmoraorzu/velmoraorzu.h>

#include <cassert>
#include <type_traits>
#include <variant>

#include "engine/search_options.h"
#include "requests/argument_positions.h"
#include "requests/members.h"

namespace orzu::front {
namespace {

MemberOption describe(const SearchOptionField& field, std::size_t position) {
  const SearchOptions defaults;
  MemberOption option;
  option.name = std::string(field.name);
  option.position = static_cast<uint32_t>(position);
  std::visit(
      [&](auto member) {
        using Value = std::remove_cvref_t<decltype(defaults.*member)>;
        if constexpr (std::is_same_v<Value, int32_t>) {
          option.kind = VELMORAORZU_ARGUMENT_INT32;
          option.default_text = std::to_string(defaults.*member);
        } else if constexpr (std::is_same_v<Value, bool>) {
          option.kind = VELMORAORZU_ARGUMENT_BOOL;
          option.default_text = defaults.*member ? "true" : "false";
        } else {
          option.kind = VELMORAORZU_ARGUMENT_TEXT;
          option.default_text = defaults.*member;
        }
      },
      field.member);
  option.words.assign(field.accepted_words.begin(), field.accepted_words.end());
  return option;
}

const SearchOptionField& field_named(std::string_view name) {
  const SearchOptionField* field = search_option_field(name);
  assert(field != nullptr);
  return *field;
}

std::vector<MemberOption> search_options() {
  std::vector<MemberOption> options;
  for (const SearchOptionField& field : kSearchOptionFields) {
    options.push_back(describe(field, search_position(field)));
  }
  return options;
}

std::vector<MemberOption> dictionary_list_options() {
  return {describe(field_named("alphabet"), kDictionaryListAlphabetPosition),
          describe(field_named("diacritic_form"), kDictionaryListDiacriticFormPosition)};
}

}  // namespace

const std::vector<MemberOption>* member_options(int32_t dispid) {
  static const std::vector<MemberOption> search = search_options();
  static const std::vector<MemberOption> dictionary_list = dictionary_list_options();
  if (dispid == kSearchDispId) return &search;
  if (dispid == kGetDictionariesDispId) return &dictionary_list;
  return nullptr;
}

}  // namespace orzu::front
