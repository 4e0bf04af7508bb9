// The dictionary sources, for the dictionary-list request.
#include <string>
#include <vector>

#include "engine/search_engine.h"
#include "requests/statement.h"
#include "text/diacritic_variants.h"
#include "text/letters.h"

namespace orzu {
namespace {

// The alphabet first (which letters keep their marks), then the written
// form of s and t with a mark below.
std::string in_output_form(const std::string& text, const SearchOptions& options) {
  std::string folded;
  if (options.alphabet == "ro") {
    folded = fold_foreign_diacritics(text);
  } else if (options.alphabet == "en") {
    folded = fold_all_diacritics(text);
  } else {
    folded = text;
  }
  return options.diacritic_form == "comma" ? cedilla_to_comma(folded) : comma_to_cedilla(folded);
}

}  // namespace

std::vector<SourceInfo> SearchEngine::list_sources() {
  std::vector<SourceInfo> sources;
  StatementHandle statement =
      prepare_statement(connection_, "select id, shortname, name from source order by id");
  while (statement.step_row()) {
    sources.push_back(SourceInfo{statement.column_int(0),
                                 in_output_form(statement.column_text(1), options_),
                                 in_output_form(statement.column_text(2), options_)});
  }
  return sources;
}

}  // namespace orzu
