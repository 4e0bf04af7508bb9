// The engine's output operations: a definition body to the caller's plain
// text, the output diacritic form, and the per-request abbreviation cache.
#include <string>
#include <string_view>
#include <utility>

#include "database/statement.h"
#include "engine/search_engine.h"
#include "text/definition_formatter.h"
#include "text/diacritic_variants.h"

namespace orzu {
namespace {

// AbbreviationKey: the source id in decimal, byte 0x01, the abbreviation as
// written. The separator keeps source 1 with "2x" apart from source 12 with
// "x".
std::string abbreviation_key(int32_t source_id, std::string_view abbreviation) {
  std::string key = std::to_string(source_id);
  key += '\x01';
  key += abbreviation;
  return key;
}

}  // namespace

std::string SearchEngine::format_definition(std::string_view body, int32_t source_id) {
  FormatSettings settings;
  // The similar pair tests the option itself, not a search flag: with both
  // options set every body is shortened, whichever search found it.
  settings.shorten = (search_kind_ == SearchKind::simple && options_.truncate_simple) ||
                     (search_kind_ == SearchKind::wildcards && options_.truncate_wildcards) ||
                     (search_kind_ == SearchKind::regex && options_.truncate_regex) ||
                     (options_.similar_fallback && options_.truncate_similar) ||
                     (search_kind_ == SearchKind::fulltext && options_.truncate_fulltext);
  settings.truncate_length = options_.truncate_length;
  settings.abbreviations = abbreviations_;
  // The s/t form is written by the formatter's last pass; the alphabet after.
  settings.output_form = diacritic_form_;
  std::string text =
      format_markup(body, settings, [this, source_id](std::string_view abbreviation) {
        return expand_abbreviation(abbreviation, source_id);
      });
  return apply_output_alphabet(std::move(text), alphabet_);
}

std::string SearchEngine::apply_output_diacritics(std::string text) const {
  return orzu::apply_output_diacritics(std::move(text), diacritic_form_, alphabet_);
}

const std::string& SearchEngine::output_label(std::string_view label) {
  return labels_->label(label, diacritic_form_, alphabet_);
}

std::string SearchEngine::expand_abbreviation(std::string_view abbreviation, int32_t source_id) {
  std::string key = abbreviation_key(source_id, abbreviation);
  if (const auto cached = abbreviation_cache_.find(key); cached != abbreviation_cache_.end()) {
    return cached->second;
  }
  StatementHandle statement = prepare_statement(
      connection_, "select description from abbreviation where source_id=? and abbrev=?");
  statement.bind_int(1, source_id);
  statement.bind_text(2, abbreviation);
  // A missing row, an empty or NULL description and a failed step all leave
  // the abbreviation as its own answer, and that answer is cached too.
  std::string answer(abbreviation);
  if (statement.step_row()) {
    std::string description = statement.column_text(0);
    if (!description.empty()) answer = std::move(description);
  }
  abbreviation_cache_.emplace(std::move(key), answer);
  return answer;
}

}  // namespace orzu
