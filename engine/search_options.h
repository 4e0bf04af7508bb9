// SearchOptions: the 18 options of one `search` call, and the table that
// describes them.
//
// A plain value record: a freshly made record holds exactly the defaults
// below. The search request fills it from the call's arguments (positions
// 1 to 18, in the order of the fields) with whatever the caller gave; the
// engine takes a copy and corrects it with normalize_options, after which
// every word field holds one of its accepted words. Option words are ASCII
// and compared byte for byte: "Dictionary" or "dictionary " is not
// "dictionary".
//
// kSearchOptionFields lists the fields in order with their kind and accepted
// words, so that whoever reads or offers the options (the requests' argument
// readers, the `orzu` command) takes names, words and defaults from here.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace orzu {

struct SearchOptions {
  // Only definitions of this dictionary source; 0 every source. Applies to
  // headword searches and the definition number, not to the search inside
  // definitions. Negative becomes 0.
  int32_t source_id = 0;
  // "exact_match": lexemes whose headword is the text first, definitions
  // grouped by lexeme; "dictionary": by source and definition number.
  std::string result_order = "exact_match";
  // Matching of a text with a letter above ASCII: "original" against the
  // forms with diacritics, "original_all" the same and then without them if
  // nothing was found, "all" without diacritics at once.
  std::string accented_query_match = "original_all";
  // Matching of an ASCII text: the same three words.
  std::string plain_query_match = "all";
  // When the headword search finds no definition, look for headwords one
  // edit away.
  bool similar_fallback = false;
  // Search the text inside the definition bodies instead of the headwords.
  bool search_definitions = false;
  // Search inside definitions: how many of the words a definition may lack;
  // used as given, negative values included.
  int32_t missing_words = 0;
  // Letters with diacritics in the output: "all" as stored, "ro" only the
  // 14 Romanian ones, "en" none.
  std::string alphabet = "all";
  // Shorten each definition to truncate_length code points after a search
  // of this kind: exact headword, wildcards, regular expression, with the
  // approximate fallback asked for (whatever ran), inside definitions.
  bool truncate_simple = false;
  bool truncate_wildcards = false;
  bool truncate_regex = false;
  bool truncate_similar = false;
  bool truncate_fulltext = false;
  // Length of a shortened definition in code points; 0 or less becomes 140.
  int32_t truncate_length = 140;
  // Romanian s and t with a mark below written with cedilla ("sedila") or
  // comma below ("comma").
  std::string diacritic_form = "sedila";
  // How each definition's source is named: "name" or "shortname" (the
  // search inside definitions always names it in full).
  std::string source_label = "name";
  // Abbreviations of the markup: "original" as written, "expanded" from the
  // source's table, "none" removed.
  std::string abbreviations = "none";
  // At most this many definitions; 0 no limit. Negative becomes 0.
  int32_t max_results = 0;

  bool operator==(const SearchOptions&) const = default;
};

// Brings every field to an accepted value: a word that is not accepted
// becomes the field's default, a number out of range its corrected value
// (above). Never fails.
void normalize_options(SearchOptions& options);

// One field of SearchOptions, for code that handles the fields by name.
struct SearchOptionField {
  using Member =
      std::variant<int32_t SearchOptions::*, bool SearchOptions::*, std::string SearchOptions::*>;

  std::string_view name;  // the field's name, as in the record
  Member member;
  // The words a text field accepts (its default, that of a fresh record,
  // among them); empty for numbers and booleans.
  std::span<const std::string_view> accepted_words;

  bool is_integer() const { return std::holds_alternative<int32_t SearchOptions::*>(member); }
  bool is_boolean() const { return std::holds_alternative<bool SearchOptions::*>(member); }
  bool is_word() const { return std::holds_alternative<std::string SearchOptions::*>(member); }
};

inline constexpr std::string_view kResultOrderWords[] = {"exact_match", "dictionary"};
inline constexpr std::string_view kQueryMatchWords[] = {"original", "original_all", "all"};
inline constexpr std::string_view kAlphabetWords[] = {"all", "ro", "en"};
inline constexpr std::string_view kDiacriticFormWords[] = {"sedila", "comma"};
inline constexpr std::string_view kSourceLabelWords[] = {"name", "shortname"};
inline constexpr std::string_view kAbbreviationWords[] = {"original", "expanded", "none"};

// The 18 fields in record order: field k is argument position k + 1 of
// `search`.
inline constexpr std::array<SearchOptionField, 18> kSearchOptionFields = {{
    {"source_id", &SearchOptions::source_id, {}},
    {"result_order", &SearchOptions::result_order, kResultOrderWords},
    {"accented_query_match", &SearchOptions::accented_query_match, kQueryMatchWords},
    {"plain_query_match", &SearchOptions::plain_query_match, kQueryMatchWords},
    {"similar_fallback", &SearchOptions::similar_fallback, {}},
    {"search_definitions", &SearchOptions::search_definitions, {}},
    {"missing_words", &SearchOptions::missing_words, {}},
    {"alphabet", &SearchOptions::alphabet, kAlphabetWords},
    {"truncate_simple", &SearchOptions::truncate_simple, {}},
    {"truncate_wildcards", &SearchOptions::truncate_wildcards, {}},
    {"truncate_regex", &SearchOptions::truncate_regex, {}},
    {"truncate_similar", &SearchOptions::truncate_similar, {}},
    {"truncate_fulltext", &SearchOptions::truncate_fulltext, {}},
    {"truncate_length", &SearchOptions::truncate_length, {}},
    {"diacritic_form", &SearchOptions::diacritic_form, kDiacriticFormWords},
    {"source_label", &SearchOptions::source_label, kSourceLabelWords},
    {"abbreviations", &SearchOptions::abbreviations, kAbbreviationWords},
    {"max_results", &SearchOptions::max_results, {}},
}};

// The field of that name (exact bytes), or nullptr.
const SearchOptionField* search_option_field(std::string_view name);

}  // namespace orzu
