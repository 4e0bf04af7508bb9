#include "front/serve/dict_command.h"

#include <array>
#include <cstddef>

namespace orzu::serve {
namespace {

bool is_separator(char c) { return c == ' ' || c == '\t'; }

bool same_word(std::string_view word, std::string_view upper) {
  if (word.size() != upper.size()) return false;
  for (std::size_t i = 0; i < word.size(); ++i) {
    char c = word[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c != upper[i]) return false;
  }
  return true;
}

struct VerbShape {
  std::string_view first;
  std::string_view second;  // empty: the verb is one word
  DictVerb verb;
  std::size_t min_parameters;
  std::size_t max_parameters;
};

constexpr std::size_t kAnyCount = static_cast<std::size_t>(-1);

// Two-word verbs before the one-word verbs that share their first word.
constexpr std::array<VerbShape, 18> kShapes = {{
    {"SHOW", "DB", DictVerb::show_db, 0, 0},
    {"SHOW", "DATABASES", DictVerb::show_db, 0, 0},
    {"SHOW", "STRAT", DictVerb::show_strat, 0, 0},
    {"SHOW", "STRATEGIES", DictVerb::show_strat, 0, 0},
    {"SHOW", "INFO", DictVerb::show_info, 1, 1},
    {"SHOW", "SERVER", DictVerb::show_server, 0, 0},
    {"OPTION", "MIME", DictVerb::option_mime, 0, 0},
    {"SHOW", "", DictVerb::unknown_parameter, 1, kAnyCount},
    {"OPTION", "", DictVerb::unknown_parameter, 1, kAnyCount},
    {"DEFINE", "", DictVerb::define, 2, 2},
    {"MATCH", "", DictVerb::match, 3, 3},
    {"CLIENT", "", DictVerb::client, 1, kAnyCount},
    {"STATUS", "", DictVerb::status, 0, 0},
    {"HELP", "", DictVerb::help, 0, 0},
    {"QUIT", "", DictVerb::quit, 0, 0},
    {"AUTH", "", DictVerb::unimplemented, 0, kAnyCount},
    {"SASLAUTH", "", DictVerb::unimplemented, 0, kAnyCount},
    {"SASLRESP", "", DictVerb::unimplemented, 0, kAnyCount},
}};

}  // namespace

std::optional<std::vector<std::string>> split_dict_words(std::string_view line) {
  std::vector<std::string> words;
  std::size_t i = 0;
  while (true) {
    while (i < line.size() && is_separator(line[i])) ++i;
    if (i == line.size()) return words;
    std::string word;
    char quote = 0;
    if (line[i] == '"' || line[i] == '\'') quote = line[i++];
    while (true) {
      if (i == line.size()) {
        if (quote != 0) return std::nullopt;
        break;
      }
      const char c = line[i];
      if (quote == 0 && is_separator(c)) break;
      if (c == quote) {
        ++i;
        break;
      }
      if (c == '\\') {
        if (++i == line.size()) return std::nullopt;
        word += line[i++];
        continue;
      }
      word += c;
      ++i;
    }
    words.push_back(std::move(word));
  }
}

DictParse parse_dict_command(std::string_view line) {
  DictParse parse;
  std::optional<std::vector<std::string>> words = split_dict_words(line);
  if (!words.has_value() || words->empty()) {
    parse.error = DictParse::Error::syntax;
    return parse;
  }
  for (const VerbShape& shape : kShapes) {
    if (!same_word((*words)[0], shape.first)) continue;
    std::size_t taken = 1;
    if (!shape.second.empty()) {
      if (words->size() < 2 || !same_word((*words)[1], shape.second)) continue;
      taken = 2;
    }
    const std::size_t count = words->size() - taken;
    if (count < shape.min_parameters || count > shape.max_parameters) {
      parse.error = DictParse::Error::parameters;
      return parse;
    }
    parse.command.verb = shape.verb;
    parse.command.parameters.assign(words->begin() + static_cast<std::ptrdiff_t>(taken),
                                    words->end());
    return parse;
  }
  parse.error = DictParse::Error::syntax;
  return parse;
}

}  // namespace orzu::serve
