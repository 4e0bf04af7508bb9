// sql_placeholders: the parameter list of an "in (...)" clause.
//
// sql_placeholders(3) is "?,?,?"; 0 gives the empty text. Pure.
#pragma once

#include <cstddef>
#include <string>

namespace orzu {

std::string sql_placeholders(std::size_t count);

}  // namespace orzu
