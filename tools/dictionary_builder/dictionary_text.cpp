#include "tools/dictionary_builder/dictionary_text.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <limits>
#include <map>
#include <optional>
#include <tuple>
#include <unordered_map>
#include <utility>

#include "text/utf8.h"

namespace orzu::builder {
namespace {

// Where a record was written, for the messages of the second pass.
struct Location {
  const std::string* file = nullptr;
  std::size_t line = 0;
  std::size_t input = 0;  // which input, counted from 0

  std::string prefix() const { return *file + ":" + std::to_string(line) + ": "; }
};

// The problems found so far. Reading stops once the limit is passed.
class ProblemList {
 public:
  struct Full {};

  void add(const Location& where, const std::string& what) {
    messages_.push_back(where.prefix() + what);
    if (messages_.size() >= kMaxReportedProblems) {
      messages_.push_back("too many problems; stopped reading");
      throw Full{};
    }
  }
  bool empty() const { return messages_.empty(); }
  std::vector<std::string> take() { return std::move(messages_); }

 private:
  std::vector<std::string> messages_;
};

std::string_view trim(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

// Splits a line into exactly `count` fields at '|'; the last one keeps any
// further '|'. Nothing when there are fewer.
std::optional<std::vector<std::string_view>> split_fields(std::string_view line,
                                                          std::size_t count) {
  std::vector<std::string_view> fields;
  while (fields.size() + 1 < count) {
    const std::size_t bar = line.find('|');
    if (bar == std::string_view::npos) return std::nullopt;
    fields.push_back(trim(line.substr(0, bar)));
    line.remove_prefix(bar + 1);
  }
  fields.push_back(trim(line));
  return fields;
}

std::vector<std::string_view> split_list(std::string_view text) {
  std::vector<std::string_view> items;
  while (true) {
    const std::size_t comma = text.find(',');
    items.push_back(trim(text.substr(0, comma)));
    if (comma == std::string_view::npos) return items;
    text.remove_prefix(comma + 1);
  }
}

template <typename Integer>
std::optional<Integer> parse_integer(std::string_view text) {
  Integer value{};
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  if (error != std::errc() || stop != end || text.empty()) return std::nullopt;
  return value;
}

bool looks_like_integer(std::string_view text) {
  if (!text.empty() && text.front() == '-') text.remove_prefix(1);
  if (text.empty()) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

enum class Section { none, sources, users, abbreviations, lexemes, definitions };

struct SectionFormat {
  std::string_view name;
  Section section;
  std::size_t fields;
  std::string_view layout;
};

constexpr SectionFormat kSections[] = {
    {"sources", Section::sources, 3, "id | short name | name"},
    {"users", Section::users, 2, "id | name"},
    {"abbreviations", Section::abbreviations, 3, "source id | abbreviation | description"},
    {"lexemes", Section::lexemes, 3, "id | headword | forms"},
    {"definitions", Section::definitions, 5, "id | source id | user id | lexemes | body"},
};

const SectionFormat* find_section(std::string_view name) {
  for (const SectionFormat& format : kSections) {
    if (format.name == name) return &format;
  }
  return nullptr;
}

// The warning kinds that an "allow" comment silences, one bit per kind.
using AllowedKinds = uint32_t;

constexpr AllowedKinds bit_of(WarningKind kind) {
  return AllowedKinds{1} << static_cast<unsigned>(kind);
}

// A definition as read, before its references are resolved.
struct PendingDefinition {
  DefinitionRecord record;
  std::vector<std::string> lexeme_references;
  Location where;
  AllowedKinds allowed = 0;
};

constexpr std::string_view kAllowDirective = "orzu-build: allow";

class Parser {
 public:
  void read(const TextInput& input) {
    std::string_view content = input.content;
    if (content.substr(0, 3) == "\xEF\xBB\xBF") content.remove_prefix(3);
    section_ = nullptr;
    next_allowed_ = 0;
    Location where{&input.name, 0, inputs_read_++};
    while (!content.empty()) {
      const std::size_t end = content.find('\n');
      std::string_view line = content.substr(0, end);
      content.remove_prefix(end == std::string_view::npos ? content.size() : end + 1);
      ++where.line;
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      read_line(line, where);
    }
  }

  DictionaryText finish() {
    resolve_abbreviation_sources();
    resolve_definitions();
    // The references are checked after the reading: put their warnings in
    // their places among the others.
    std::stable_sort(warnings_.list.begin(), warnings_.list.end(),
                     [](const TextWarning& a, const TextWarning& b) {
                       return std::tie(a.input, a.line) < std::tie(b.input, b.line);
                     });
    if (!problems_.empty()) throw TextFormatError(problems_.take());
    return std::move(dictionary_);
  }

  ProblemList& problems() { return problems_; }
  TextWarnings& warnings() { return warnings_; }

 private:
  void read_line(std::string_view line, const Location& where) {
    if (const auto bad = first_invalid_utf8_offset(line)) {
      problems_.add(where, "invalid UTF-8 at byte " + std::to_string(*bad + 1) + " of the line");
      return;
    }
    line = trim(line);
    if (line.empty()) return;
    if (line.front() == '#') {
      read_comment(trim(line.substr(1)), where);
      return;
    }
    // An "allow" comment covers the next record line only.
    allowed_ = next_allowed_;
    next_allowed_ = 0;
    if (line.front() == '[') {
      read_section_header(line, where);
      return;
    }
    if (section_ == nullptr) {
      problems_.add(where, "text before the first section header, such as [sources]");
      return;
    }
    const auto fields = split_fields(line, section_->fields);
    if (!fields) {
      problems_.add(where, "expected " + std::to_string(section_->fields) +
                               " fields separated by '|' (" + std::string(section_->layout) + ")");
      return;
    }
    switch (section_->section) {
      case Section::sources:
        return read_source(*fields, where);
      case Section::users:
        return read_user(*fields, where);
      case Section::abbreviations:
        return read_abbreviation(*fields, where);
      case Section::lexemes:
        return read_lexeme(*fields, where);
      case Section::definitions:
        return read_definition(*fields, where);
      case Section::none:
        return;
    }
  }

  // "orzu-build: allow KIND, KIND": the next record may have these warnings.
  void read_comment(std::string_view comment, const Location& where) {
    if (comment.substr(0, kAllowDirective.size()) != kAllowDirective) return;
    for (std::string_view name : split_list(comment.substr(kAllowDirective.size()))) {
      const auto kind = warning_kind_from_name(name);
      if (!kind) {
        std::string known;
        for (std::size_t k = 0; k < kWarningKindCount; ++k) {
          known +=
              (k == 0 ? "" : ", ") + std::string(warning_kind_name(static_cast<WarningKind>(k)));
        }
        problems_.add(
            where, "unknown warning '" + std::string(name) + "' to allow; the kinds are " + known);
        continue;
      }
      next_allowed_ |= bit_of(*kind);
    }
  }

  void warn(WarningKind kind, AllowedKinds allowed, const Location& where,
            const std::string& what) {
    if ((allowed & bit_of(kind)) != 0) {
      ++warnings_.allowed;
      return;
    }
    warnings_.add(TextWarning{
        kind,
        where.prefix() + "warning: " + what + " [" + std::string(warning_kind_name(kind)) + "]",
        where.input, where.line});
  }

  void read_section_header(std::string_view line, const Location& where) {
    if (line.back() != ']') {
      problems_.add(where, "a section header is a name between brackets, such as [lexemes]");
      return;
    }
    const std::string_view name = trim(line.substr(1, line.size() - 2));
    section_ = find_section(name);
    if (section_ == nullptr) {
      problems_.add(where, "unknown section [" + std::string(name) +
                               "]; the sections are [sources], [users], [abbreviations], "
                               "[lexemes] and [definitions]");
    }
  }

  template <typename Integer>
  std::optional<Integer> read_id(std::string_view text, std::string_view what,
                                 const Location& where) {
    const auto value = parse_integer<Integer>(text);
    if (!value) {
      problems_.add(where, std::string(what) + " '" + std::string(text) +
                               "' is not a whole number from " +
                               std::to_string(std::numeric_limits<Integer>::min()) + " to " +
                               std::to_string(std::numeric_limits<Integer>::max()));
    }
    return value;
  }

  bool require_text(std::string_view text, std::string_view what, const Location& where) {
    if (text.empty()) problems_.add(where, "empty " + std::string(what));
    return !text.empty();
  }

  // Records the first definition of an identifier; false (and a problem) for
  // a repeat.
  template <typename Key>
  bool first_definition(std::map<Key, std::size_t>& seen, const Key& key, const std::string& what,
                        const Location& where) {
    const auto [found, inserted] = seen.emplace(key, where.line);
    if (!inserted) {
      problems_.add(where, what + " is already defined at line " + std::to_string(found->second));
    }
    return inserted;
  }

  void read_source(const std::vector<std::string_view>& fields, const Location& where) {
    const auto id = read_id<int32_t>(fields[0], "source id", where);
    const bool named = require_text(fields[1], "short name", where) &
                       require_text(fields[2], "source name", where);
    if (!id || !named) return;
    if (!first_definition(source_lines_, *id, "source " + std::to_string(*id), where)) return;
    dictionary_.sources.push_back({*id, std::string(fields[1]), std::string(fields[2])});
  }

  void read_user(const std::vector<std::string_view>& fields, const Location& where) {
    const auto id = read_id<int64_t>(fields[0], "user id", where);
    if (!id || !require_text(fields[1], "user name", where)) return;
    if (!first_definition(user_lines_, *id, "user " + std::to_string(*id), where)) return;
    dictionary_.users.push_back({*id, std::string(fields[1])});
  }

  void read_abbreviation(const std::vector<std::string_view>& fields, const Location& where) {
    const auto source = read_id<int32_t>(fields[0], "source id", where);
    if (!source || !require_text(fields[1], "abbreviation", where)) return;
    if (fields[1].find('#') != std::string_view::npos) {
      problems_.add(where, "an abbreviation cannot hold '#', which marks it in the bodies");
      return;
    }
    const std::string abbrev(fields[1]);
    if (!first_definition(abbreviation_lines_, std::make_pair(*source, abbrev),
                          "abbreviation '" + abbrev + "' of source " + std::to_string(*source),
                          where)) {
      return;
    }
    dictionary_.abbreviations.push_back({*source, abbrev, std::string(fields[2])});
    abbreviation_locations_.push_back(where);
  }

  void read_lexeme(const std::vector<std::string_view>& fields, const Location& where) {
    const auto id = read_id<int64_t>(fields[0], "lexeme id", where);
    const bool named = require_text(fields[1], "headword", where);
    if (!id || !named) return;
    LexemeRecord lexeme{*id, std::string(fields[1]), {}};
    if (fields[2].empty()) {
      problems_.add(where, "lexeme " + std::to_string(*id) + " has no forms");
      return;
    }
    const std::string name = "lexeme " + std::to_string(*id);
    std::unordered_map<std::string, std::string_view> written_as;  // inflection_dia -> form
    for (std::string_view written : split_list(fields[2])) {
      if (written.empty()) {
        problems_.add(where, "empty form in the list of forms");
        return;
      }
      FormRecord form = make_form(written);
      const auto [earlier, first] = written_as.emplace(form.inflection_dia, written);
      if (!first) {
        warn(WarningKind::duplicate_form, allowed_, where,
             "form '" + std::string(written) + "' of " + name + " is the same row as '" +
                 std::string(earlier->second) +
                 "' (after case and cedilla/comma-below normalisation); the repeat is dropped");
        continue;
      }
      if (const auto character = unmatchable_character(form.inflection_dia)) {
        warn(WarningKind::unmatchable_form, allowed_, where,
             "form '" + std::string(written) + "' of " + name + " holds " + *character +
                 ", which a look-up never sends: only an explicit engine query can reach it");
      }
      lexeme.forms.push_back(std::move(form));
    }
    if (!written_as.contains(canonical_word(lexeme.headword))) {
      warn(WarningKind::headword_not_a_form, allowed_, where,
           "headword '" + lexeme.headword + "' of " + name + " is not among its forms");
    }
    if (!first_definition(lexeme_lines_, *id, name, where)) return;
    lexemes_by_headword_[lexeme.headword].push_back(*id);
    dictionary_.lexemes.push_back(std::move(lexeme));
  }

  void read_definition(const std::vector<std::string_view>& fields, const Location& where) {
    const auto id = read_id<int64_t>(fields[0], "definition id", where);
    const auto source = read_id<int32_t>(fields[1], "source id", where);
    const auto user = read_id<int64_t>(fields[2], "user id", where);
    const bool has_lexemes = require_text(fields[3], "list of lexemes", where);
    const bool has_body = require_text(fields[4], "definition body", where);
    if (!id || !source || !user || !has_lexemes || !has_body) return;
    if (!first_definition(definition_lines_, *id, "definition " + std::to_string(*id), where)) {
      return;
    }
    PendingDefinition pending{
        {*id, std::string(fields[4]), *source, *user, {}}, {}, where, allowed_};
    for (const std::string& problem : unbalanced_markup(pending.record.body)) {
      warn(WarningKind::unbalanced_markup, allowed_, where,
           "the body of definition " + std::to_string(*id) + " has " + problem);
    }
    for (std::string_view reference : split_list(fields[3])) {
      if (reference.empty()) {
        problems_.add(where, "empty entry in the list of lexemes");
        return;
      }
      pending.lexeme_references.emplace_back(reference);
    }
    pending_definitions_.push_back(std::move(pending));
  }

  void resolve_abbreviation_sources() {
    for (std::size_t k = 0; k < dictionary_.abbreviations.size(); ++k) {
      const int32_t source = dictionary_.abbreviations[k].source_id;
      if (!source_lines_.contains(source)) {
        problems_.add(abbreviation_locations_[k], "unknown source " + std::to_string(source));
      }
    }
  }

  // The lexeme that a reference names, or nothing (with a problem).
  std::optional<int64_t> resolve_lexeme(const std::string& reference, const Location& where) {
    if (looks_like_integer(reference)) {
      const auto id = parse_integer<int64_t>(reference);
      if (id && lexeme_lines_.contains(*id)) return id;
      problems_.add(where, "unknown lexeme " + reference);
      return std::nullopt;
    }
    const auto found = lexemes_by_headword_.find(reference);
    if (found == lexemes_by_headword_.end()) {
      problems_.add(where, "unknown headword '" + reference + "'");
      return std::nullopt;
    }
    if (found->second.size() > 1) {
      std::string ids;
      for (int64_t id : found->second) ids += (ids.empty() ? "" : ", ") + std::to_string(id);
      problems_.add(where, "headword '" + reference + "' names " +
                               std::to_string(found->second.size()) + " lexemes (" + ids +
                               "); name one by its id");
      return std::nullopt;
    }
    return found->second.front();
  }

  void resolve_definitions() {
    for (PendingDefinition& pending : pending_definitions_) {
      DefinitionRecord& record = pending.record;
      bool ok = true;
      if (!source_lines_.contains(record.source_id)) {
        problems_.add(pending.where, "unknown source " + std::to_string(record.source_id));
        ok = false;
      }
      if (source_lines_.contains(record.source_id)) {
        for (const std::string& abbreviation : marked_abbreviations(record.body)) {
          if (abbreviation_lines_.contains(std::make_pair(record.source_id, abbreviation))) {
            continue;
          }
          warn(WarningKind::unlisted_abbreviation, pending.allowed, pending.where,
               "definition " + std::to_string(record.id) + " marks '#" + abbreviation +
                   "#', which source " + std::to_string(record.source_id) +
                   " does not list: it cannot expand");
        }
      }
      if (!user_lines_.contains(record.user_id)) {
        problems_.add(pending.where, "unknown user " + std::to_string(record.user_id));
        ok = false;
      }
      for (const std::string& reference : pending.lexeme_references) {
        const auto lexeme = resolve_lexeme(reference, pending.where);
        if (!lexeme) {
          ok = false;
          continue;
        }
        for (int64_t listed : record.lexeme_ids) {
          if (listed == *lexeme) {
            problems_.add(pending.where, "lexeme " + std::to_string(*lexeme) + " is listed twice");
            ok = false;
          }
        }
        record.lexeme_ids.push_back(*lexeme);
      }
      if (ok) dictionary_.definitions.push_back(std::move(record));
    }
  }

  DictionaryText dictionary_;
  ProblemList problems_;
  TextWarnings warnings_;
  std::size_t inputs_read_ = 0;
  AllowedKinds allowed_ = 0;       // for the record line being read
  AllowedKinds next_allowed_ = 0;  // from "allow" comments, for the next record
  const SectionFormat* section_ = nullptr;
  std::map<int32_t, std::size_t> source_lines_;
  std::map<int64_t, std::size_t> user_lines_;
  std::map<std::pair<int32_t, std::string>, std::size_t> abbreviation_lines_;
  std::vector<Location> abbreviation_locations_;
  std::map<int64_t, std::size_t> lexeme_lines_;
  std::unordered_map<std::string, std::vector<int64_t>> lexemes_by_headword_;
  std::map<int64_t, std::size_t> definition_lines_;
  std::vector<PendingDefinition> pending_definitions_;
};

std::string join_lines(const std::vector<std::string>& messages) {
  std::string text;
  for (const std::string& message : messages) {
    if (!text.empty()) text += '\n';
    text += message;
  }
  return text;
}

}  // namespace

TextFormatError::TextFormatError(std::vector<std::string> messages)
    : std::runtime_error(join_lines(messages)), messages_(std::move(messages)) {}

DictionaryText parse_dictionary_text(std::span<const TextInput> inputs, TextWarnings* warnings) {
  Parser parser;
  const auto hand_over_warnings = [&] {
    if (warnings != nullptr) *warnings = std::move(parser.warnings());
  };
  try {
    for (const TextInput& input : inputs) parser.read(input);
    DictionaryText dictionary = parser.finish();
    hand_over_warnings();
    return dictionary;
  } catch (const ProblemList::Full&) {
    hand_over_warnings();
    throw TextFormatError(parser.problems().take());
  } catch (const TextFormatError&) {
    hand_over_warnings();
    throw;
  }
}

TextInput read_dictionary_file(const std::filesystem::path& path) {
  const std::u8string name8 = path.u8string();
  TextInput input{std::string(name8.begin(), name8.end()), {}};
  const auto cannot_read = [&](const char* reason) {
    return TextFormatError({input.name + ": cannot read: " + reason});
  };
  std::error_code error;
  if (std::filesystem::is_directory(path, error)) throw cannot_read("it is a directory");
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    throw cannot_read(std::filesystem::exists(path, error) ? "cannot open the file"
                                                           : "no such file");
  }
  input.content.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  if (file.bad()) throw cannot_read("read error");
  return input;
}

}  // namespace orzu::builder
