// A coverage list: what users type and the headword each query should find.
//
//   # a comment
//   oameni | om
//
// One query a line, "query | headword", blanks around either ignored; blank
// lines and lines starting with '#' are skipped. read_query_list throws
// std::runtime_error ("name:line: what is wrong") on a line without a bar or
// with an empty side. Pure; safe on any thread.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace orzu::thesaurus {

struct CoverageQuery {
  std::size_t line = 0;
  std::string query;
  std::string headword;
};

std::vector<CoverageQuery> read_query_list(std::string_view content, const std::string& name);

}  // namespace orzu::thesaurus
