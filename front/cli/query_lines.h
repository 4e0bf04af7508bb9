// QueryLines: the queries of `orzu search --stdin` and `--file`, one per
// line of a byte stream.
//
// A line is everything up to a line feed, or up to the end of the stream
// when the last line has none; a stream that ends right after a line feed
// has no further line, and an empty stream has none at all. A carriage return
// just before the line feed is dropped, so that files written with CRLF
// endings give the same queries. Every other byte is kept as it is: a blank
// line is a query with no text, NUL bytes stay in the query, and bytes that
// are not UTF-8 are left for the component, which reads them leniently.
//
// A line longer than kMaxQueryLineBytes is not kept: next() reports it as
// too long, without its text, after reading past it, so memory stays bounded
// whatever the stream holds and the next line is read as usual.
//
// Reads through the stream's buffer; a QueryLines borrows the stream and is
// used by one thread.
#pragma once

#include <cstddef>
#include <istream>
#include <optional>
#include <string>

namespace orzu::cli {

// Far above any word or text a dictionary look-up needs, and above the
// longest single argument Linux passes to a program (128 KiB), so that every
// query a command line can give is also read from a line.
inline constexpr std::size_t kMaxQueryLineBytes = 1024 * 1024;

struct QueryLine {
  std::size_t number = 0;  // from 1
  std::string text;        // empty when too_long
  bool too_long = false;
};

class QueryLines {
 public:
  explicit QueryLines(std::istream& stream, std::size_t limit = kMaxQueryLineBytes)
      : stream_(stream), limit_(limit) {}

  // The next line, or nullopt at the end of the stream (or when it cannot
  // be read further: see read_failed).
  std::optional<QueryLine> next();

  // True when the stream reported an error other than its end.
  bool read_failed() const { return stream_.bad(); }

 private:
  std::istream& stream_;
  std::size_t limit_;
  std::size_t lines_read_ = 0;
};

}  // namespace orzu::cli
