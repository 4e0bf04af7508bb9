// The dictionary sources, for the dictionary-list request.
#include <string>
#include <vector>

#include "database/statement.h"
#include "engine/search_engine.h"

namespace orzu {

std::vector<SourceInfo> SearchEngine::list_sources() {
  std::vector<SourceInfo> sources;
  StatementHandle statement =
      prepare_statement(connection_, "select id, shortname, name from source order by id");
  while (statement.step_row()) {
    sources.push_back(SourceInfo{statement.column_int(0),
                                 apply_output_diacritics(statement.column_text(1)),
                                 apply_output_diacritics(statement.column_text(2))});
  }
  return sources;
}

}  // namespace orzu
