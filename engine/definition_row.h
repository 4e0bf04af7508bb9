// definition_from_row: one answer item from a row of a definition query.
//
// The row holds, from `first_column` on: the body (markup), the source
// identifier, the source label and the user. The body goes through the
// engine's format_definition, label and user through its
// apply_output_diacritics. NULL texts read as empty, a NULL source as 0.
// REQUIRES: the statement stands on a row.
#pragma once

#include "engine/results.h"

namespace orzu {

class SearchEngine;
class StatementHandle;

DefinitionResult definition_from_row(SearchEngine& engine, const StatementHandle& row,
                                     int first_column);

}  // namespace orzu
