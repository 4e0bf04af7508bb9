#include "front/cli/query_lines.h"

#include <streambuf>

namespace orzu::cli {

std::optional<QueryLine> QueryLines::next() {
  std::streambuf* buffer = stream_.rdbuf();
  if (buffer == nullptr || !stream_.good()) return std::nullopt;
  QueryLine line;
  bool any_byte = false;
  for (;;) {
    int byte;
    try {
      byte = buffer->sbumpc();
    } catch (...) {
      stream_.setstate(std::ios::badbit);
      byte = std::streambuf::traits_type::eof();
    }
    if (byte == std::streambuf::traits_type::eof()) {
      if (!stream_.bad()) stream_.setstate(std::ios::eofbit);
      if (!any_byte) return std::nullopt;
      break;
    }
    any_byte = true;
    if (byte == '\n') break;
    // One byte beyond the limit is kept: it may be the carriage return
    // that is dropped.
    if (line.text.size() <= limit_) {
      line.text.push_back(static_cast<char>(byte));
    } else {
      line.too_long = true;
    }
  }
  if (!line.too_long && !line.text.empty() && line.text.back() == '\r') line.text.pop_back();
  if (line.text.size() > limit_) line.too_long = true;
  if (line.too_long) line.text = std::string();
  line.number = ++lines_read_;
  return line;
}

}  // namespace orzu::cli
