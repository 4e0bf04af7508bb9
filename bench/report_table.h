// ReportTable: the benchmark's one table, as aligned plain text.
//
// Rows of cells; a row of one cell is a section heading. Column widths
// follow the widest cell of their section; the first column is aligned left,
// the others right. Also the number formats the table uses.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace orzu::bench {

class ReportTable {
 public:
  void add_row(std::vector<std::string> cells) { rows_.push_back(std::move(cells)); }
  void add_section(std::string heading) { rows_.push_back({std::move(heading)}); }
  void print(std::ostream& out) const;

 private:
  std::vector<std::vector<std::string>> rows_;
};

// "12.3 µs", "4.56 ms", "1.23 s".
std::string format_duration(double seconds);
// Calls per second: a whole number, or one decimal below 100.
std::string format_rate(double per_second);
// "1.23x"; "-" when the floor is zero.
std::string format_ratio(double numerator, double denominator);

}  // namespace orzu::bench
