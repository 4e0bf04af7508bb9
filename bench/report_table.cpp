#include "bench/report_table.h"

#include <algorithm>
#include <cstdio>

#include "text/utf8.h"

namespace orzu::bench {
namespace {

// Width in characters, so that "µs" counts as two.
std::size_t display_width(const std::string& text) { return utf8_decode(text).size(); }

std::string formatted(const char* format, double value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, format, value);
  return buffer;
}

}  // namespace

void ReportTable::print(std::ostream& out) const {
  // Each section (the rows up to the next heading) aligns its own columns.
  std::vector<std::size_t> widths;
  auto measure_section = [&](std::size_t first) {
    widths.clear();
    for (std::size_t r = first; r < rows_.size() && rows_[r].size() >= 2; ++r) {
      const auto& row = rows_[r];
      widths.resize(std::max(widths.size(), row.size()), 0);
      for (std::size_t i = 0; i < row.size(); ++i)
        widths[i] = std::max(widths[i], display_width(row[i]));
    }
  };
  measure_section(0);
  for (std::size_t r = 0; r < rows_.size(); ++r) {
    const auto& row = rows_[r];
    if (row.size() < 2) {
      out << '\n' << (row.empty() ? "" : row[0]) << '\n';
      measure_section(r + 1);
      continue;
    }
    for (std::size_t i = 0; i < row.size(); ++i) {
      const std::string padding(widths[i] - display_width(row[i]), ' ');
      if (i == 0) {
        out << row[i] << padding;
      } else {
        out << "  " << padding << row[i];
      }
    }
    out << '\n';
  }
}

std::string format_duration(double seconds) {
  if (seconds < 1e-3) return formatted("%.1f µs", seconds * 1e6);
  if (seconds < 1.0) return formatted("%.2f ms", seconds * 1e3);
  return formatted("%.2f s", seconds);
}

std::string format_rate(double per_second) {
  return per_second < 100 ? formatted("%.1f", per_second) : formatted("%.0f", per_second);
}

std::string format_ratio(double numerator, double denominator) {
  if (denominator <= 0) return "-";
  return formatted("%.2fx", numerator / denominator);
}

}  // namespace orzu::bench
