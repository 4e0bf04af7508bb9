#include "tools/thesaurus/coverage/query_list.h"

#include <stdexcept>

namespace orzu::thesaurus {
namespace {

std::string_view trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) {
    text.remove_suffix(1);
  }
  return text;
}

}  // namespace

std::vector<CoverageQuery> read_query_list(std::string_view content, const std::string& name) {
  std::vector<CoverageQuery> queries;
  std::size_t number = 0;
  while (!content.empty()) {
    const std::size_t end = content.find('\n');
    const std::string_view line = trim(content.substr(0, end));
    content.remove_prefix(end == std::string_view::npos ? content.size() : end + 1);
    ++number;
    if (line.empty() || line.front() == '#') continue;
    const std::size_t bar = line.find('|');
    const std::string_view query = trim(line.substr(0, bar));
    const std::string_view headword =
        bar == std::string_view::npos ? std::string_view{} : trim(line.substr(bar + 1));
    if (query.empty() || headword.empty()) {
      throw std::runtime_error(name + ":" + std::to_string(number) +
                               ": expected 'query | headword'");
    }
    queries.push_back(CoverageQuery{number, std::string(query), std::string(headword)});
  }
  return queries;
}

}  // namespace orzu::thesaurus
