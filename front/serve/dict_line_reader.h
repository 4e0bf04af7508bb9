// DictLineReader: the bytes a DICT client sends, cut into command lines.
//
// A line ends with LF; a CR before it is dropped. The protocol allows 1024
// bytes per line, CR LF included: a longer line is given as too_long (its
// text empty) once its LF arrives, and its bytes are not kept meanwhile, so
// a connection holds at most kMaxDictLineBytes of an unfinished line.
//
// One reader per connection, used by one thread at a time.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace orzu::serve {

inline constexpr std::size_t kMaxDictLineBytes = 1024;

struct DictLine {
  std::string text;
  bool too_long = false;
};

class DictLineReader {
 public:
  void append(std::string_view bytes) { pending_.append(bytes); }
  // The next complete line, or nullopt until more bytes arrive.
  std::optional<DictLine> next();

 private:
  std::string pending_;
  std::size_t scanned_ = 0;    // bytes of pending_ known to hold no LF
  bool discarding_ = false;    // inside a line already too long
};

}  // namespace orzu::serve
