#include "engine/sql_placeholders.h"

namespace orzu {

std::string sql_placeholders(std::size_t count) {
  std::string placeholders;
  placeholders.reserve(2 * count);
  for (std::size_t i = 0; i < count; ++i) {
    if (i > 0) placeholders.push_back(',');
    placeholders.push_back('?');
  }
  return placeholders;
}

}  // namespace orzu
