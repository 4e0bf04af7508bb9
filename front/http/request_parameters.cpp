/*
 * Turns the query parameters of a request into the argument positions of a search or a dictionary
 * listing, driven by two tables of rules. A ParameterReader starts from the server's defaults,
 * looks up each parameter's rule, checks the value by the rule's kind and overwrites the matching
 * position. The first error ends the reading, and the caller gets that error instead of any
 * positions. The query text, the raw flag and a source given by name also travel in the
 * SearchCall, beside the positions.
 */
#include "front/http/request_parameters.h"

#include <algorithm>
#include <cassert>
#include <set>
#include <span>
#include <string_view>

#include "engine/search_options.h"
#include "front/cli/option_values.h"
#include "requests/argument_positions.h"

namespace orzu::http {
namespace {

using cli::looks_like_a_number;
using cli::whole_number;

// The kind decides how apply() checks a value and where it stores it. A new kind needs a case
// there.
enum class ParameterKind { text, source, number, word, flag, truncate_kinds, raw };

struct ParameterRule {
  std::string_view name;
  ParameterKind kind;
  std::string_view field;  // the SearchOptions field it fills, for the option kinds
};

// For flag, number and word rows the field must be a name search_option_field() knows, as both the
// position and the accepted words are found through it. The rows with an empty field are placed by
// their own code in apply().
constexpr ParameterRule kSearchRules[] = {
    {"q", ParameterKind::text, ""},
    {"source", ParameterKind::source, "source_id"},
    {"order", ParameterKind::word, "result_order"},
    {"accented-match", ParameterKind::word, "accented_query_match"},
    {"plain-match", ParameterKind::word, "plain_query_match"},
    {"similar", ParameterKind::flag, "similar_fallback"},
    {"definitions", ParameterKind::flag, "search_definitions"},
    {"missing-words", ParameterKind::number, "missing_words"},
    {"alphabet", ParameterKind::word, "alphabet"},
    {"truncate", ParameterKind::truncate_kinds, ""},
    {"truncate-length", ParameterKind::number, "truncate_length"},
    {"diacritics", ParameterKind::word, "diacritic_form"},
    {"source-label", ParameterKind::word, "source_label"},
    {"abbreviations", ParameterKind::word, "abbreviations"},
    {"max", ParameterKind::number, "max_results"},
    {"raw", ParameterKind::raw, ""},
};

// These rows are read with no SearchCall, so they must not use the text, source or raw kinds,
// which write to it. A further field also needs its own branch in position_of().
constexpr ParameterRule kDictionaryRules[] = {
    {"alphabet", ParameterKind::word, "alphabet"},
    {"diacritics", ParameterKind::word, "diacritic_form"},
};

// Each word, put after "truncate_", must name a search option field: "regex" fills truncate_regex.
constexpr std::string_view kTruncateKinds[] = {"simple", "wildcards", "regex", "similar",
                                               "fulltext"};

// The name comes from this file's tables and constants, not straight from a request, so a missing
// field is a mistake in the tables. The assert shows it in builds that keep asserts.
const SearchOptionField& option_field(std::string_view name) {
  const SearchOptionField* field = search_option_field(name);
  assert(field != nullptr);
  return *field;
}

ParameterError bad_value(const QueryParameter& parameter, const std::string& why) {
  return {400, "bad_value", parameter.name, why};
}

std::string quoted(std::string_view text) { return "'" + std::string(text) + "'"; }

std::string joined(std::span<const std::string_view> words) {
  std::string list;
  for (std::string_view word : words) {
    if (!list.empty()) list += ", ";
    list += word;
  }
  return list;
}

// nullopt means the value is refused. The comparison is exact, so "True" and "yes" are refused,
// while an empty value counts as true.
std::optional<bool> flag_value(std::string_view value) {
  if (value.empty() || value == "1" || value == "true") return true;
  if (value == "0" || value == "false") return false;
  return std::nullopt;
}

// Starts with a space because it follows the quoted value in the message.
const char kNotANumber[] = " is not a whole number from -2147483648 to 2147483647";

// Reads the parameters of one member by its rules into positions; the text
// and the raw flag into call when there is one.
class ParameterReader {
 public:
  // The positions must already have their full length, since they are written by index without a
  // check. The last argument chooses which numbering position_of() uses.
  ParameterReader(std::span<const ParameterRule> rules, std::vector<cli::PositionValue> positions,
                  bool positions_are_search)
      : rules_(rules), positions_(std::move(positions)), search_(positions_are_search) {}

  // Stops at the first parameter that fails, in the order of the request. Positions may be partly
  // filled by then, and both callers drop them on an error. call may be null when no rule in the
  // table writes to it.
  std::optional<ParameterError> read(const RequestTarget& target, SearchCall* call,
                                     const SearchParameterRules* search_rules) {
    // Holds views of the names in the static rule tables, which outlive it.
    std::set<std::string_view> seen;
    for (const QueryParameter& parameter : target.parameters) {
      const ParameterRule* rule = rule_named(parameter.name);
      // raw on a server that does not allow it gets the same answer as a name that does not exist.
      if (rule == nullptr || (rule->kind == ParameterKind::raw && !search_rules->allow_raw)) {
        return ParameterError{400, "unknown_parameter", parameter.name,
                              "unknown parameter " + quoted(parameter.name)};
      }
      // insert() reports false for a name already there, so "max=5&max=5" is refused even though
      // the values agree.
      if (!seen.insert(rule->name).second) {
        return ParameterError{400, "repeated_parameter", parameter.name,
                              "parameter " + quoted(parameter.name) + " is given more than once"};
      }
      if (std::optional<ParameterError> error = apply(*rule, parameter, call, search_rules)) {
        return error;
      }
    }
    return std::nullopt;
  }

  std::vector<cli::PositionValue>& positions() { return positions_; }

 private:
  const ParameterRule* rule_named(std::string_view name) const {
    for (const ParameterRule& rule : rules_) {
      if (rule.name == name) return &rule;
    }
    return nullptr;
  }

  // The same field has different positions in the two members: a search asks the field's own
  // entry, a dictionary listing has just two, so whatever is not "alphabet" is the diacritic form.
  std::size_t position_of(std::string_view field) const {
    if (search_) return search_position(option_field(field));
    return field == "alphabet" ? kDictionaryListAlphabetPosition
                               : kDictionaryListDiacriticFormPosition;
  }

  std::optional<ParameterError> apply(const ParameterRule& rule, const QueryParameter& parameter,
                                      SearchCall* call, const SearchParameterRules* search_rules) {
    const std::string& value = parameter.value;
    switch (rule.kind) {
      case ParameterKind::text:
        // Counted in bytes, not characters, and the limit itself still passes: with 1000, a text
        // of 1000 bytes is taken and one of 1001 gets 414.
        if (value.size() > search_rules->max_query_bytes) {
          return ParameterError{414, "query_too_long", parameter.name,
                                "the text is longer than " +
                                    std::to_string(search_rules->max_query_bytes) + " bytes"};
        }
        // Stored twice: by itself in the call and at its place among the positions. An empty text
        // is accepted here; only a missing q is refused, later.
        call->query = value;
        positions_[kSearchTextPosition] = value;
        return std::nullopt;
      case ParameterKind::raw: {
        const std::optional<bool> flag = flag_value(value);
        if (!flag) return bad_value(parameter, quoted(value) + " is not 1, true, 0 or false");
        call->raw = *flag;
        return std::nullopt;
      }
      case ParameterKind::flag: {
        const std::optional<bool> flag = flag_value(value);
        if (!flag) return bad_value(parameter, quoted(value) + " is not 1, true, 0 or false");
        positions_[position_of(rule.field)] = *flag;
        return std::nullopt;
      }
      case ParameterKind::number: {
        const std::optional<int32_t> number = whole_number(value);
        if (!number) return bad_value(parameter, quoted(value) + kNotANumber);
        positions_[position_of(rule.field)] = *number;
        return std::nullopt;
      }
      case ParameterKind::source:
        return apply_source(parameter, call);
      case ParameterKind::word: {
        // The words come from the search option even for a dictionary listing, so both members
        // accept the same alphabets and diacritic forms.
        const std::span<const std::string_view> words = option_field(rule.field).accepted_words;
        if (std::find(words.begin(), words.end(), value) == words.end()) {
          return bad_value(parameter,
                           quoted(value) + " is not accepted; accepted words: " + joined(words));
        }
        positions_[position_of(rule.field)] = value;
        return std::nullopt;
      }
      case ParameterKind::truncate_kinds:
        return apply_truncate(parameter);
    }
    return std::nullopt;
  }

  std::optional<ParameterError> apply_source(const QueryParameter& parameter, SearchCall* call) {
    const std::string& value = parameter.value;
    const std::size_t position = position_of("source_id");
    if (value.empty())
      return bad_value(parameter, "the dictionary's number or short name is empty");
    // Decided by looks before the value is converted, so a number too large for 32 bits is refused
    // as a number instead of being taken for a short name.
    if (looks_like_a_number(value)) {
      const std::optional<int32_t> number = whole_number(value);
      if (!number) return bad_value(parameter, quoted(value) + kNotANumber);
      positions_[position] = *number;
      call->source_name.reset();
    } else {
      // Clears a default source of the server; otherwise its number would stand beside the name
      // the request gave.
      positions_[position] = std::monostate();
      call->source_name = value;
    }
    return std::nullopt;
  }

  // Takes the list apart at its commas and switches on one position per word. For "simple,regex"
  // the comma is at 6, truncate_simple is set, 7 characters are removed, and "regex" is the last
  // word. Kinds not listed keep their default.
  std::optional<ParameterError> apply_truncate(const QueryParameter& parameter) {
    std::string_view kinds = parameter.value;
    while (true) {
      const std::size_t comma = kinds.find(',');
      const std::string_view kind = kinds.substr(0, comma);
      // An empty word is not in the list, so an empty value, a doubled comma or a comma at the end
      // is refused.
      if (std::find(std::begin(kTruncateKinds), std::end(kTruncateKinds), kind) ==
          std::end(kTruncateKinds)) {
        return bad_value(parameter, quoted(kind) + " is not accepted; accepted words: " +
                                        joined(kTruncateKinds));
      }
      positions_[position_of("truncate_" + std::string(kind))] = true;
      // Without a comma, substr() above took all that was left, so this was the last word.
      if (comma == std::string_view::npos) return std::nullopt;
      kinds.remove_prefix(comma + 1);
    }
  }

  std::span<const ParameterRule> rules_;
  std::vector<cli::PositionValue> positions_;
  bool search_;
};

}  // namespace

std::variant<SearchCall, ParameterError> read_search_parameters(
    const RequestTarget& target, std::vector<cli::PositionValue> defaults,
    const SearchParameterRules& rules) {
  // Brings the defaults to the full length, so that every position the reader may write exists
  // even when the server set few or none.
  defaults.resize(kSearchPositions);
  ParameterReader reader(kSearchRules, std::move(defaults), true);
  SearchCall call;
  if (std::optional<ParameterError> error = reader.read(target, &call, &rules)) return *error;
  // Checked after the reading, so a bad parameter is reported before a missing q: "?foo=1" names
  // foo.
  if (target.find("q") == nullptr) {
    return ParameterError{400, "missing_parameter", "q", "parameter 'q' (the text) is required"};
  }
  call.positions = std::move(reader.positions());
  return call;
}

std::variant<std::vector<cli::PositionValue>, ParameterError> read_dictionary_parameters(
    const RequestTarget& target, std::vector<cli::PositionValue> defaults) {
  defaults.resize(kDictionaryListPositions);
  ParameterReader reader(kDictionaryRules, std::move(defaults), false);
  // Only fills the argument; the dictionary rules have no kind that reads it.
  const SearchParameterRules no_search_rules;
  if (std::optional<ParameterError> error = reader.read(target, nullptr, &no_search_rules)) {
    return *error;
  }
  // positions() returns a reference, so without the move the vector would be copied.
  return std::move(reader.positions());
}

// Only the first parameter is named, even when several were given.
std::optional<ParameterError> refuse_any_parameter(const RequestTarget& target) {
  if (target.parameters.empty()) return std::nullopt;
  const std::string& name = target.parameters.front().name;
  return ParameterError{400, "unknown_parameter", name, "unknown parameter " + quoted(name)};
}

}  // namespace orzu::http
