/*
 * Searches the buffered bytes for an LF and takes out the line it ends; what follows stays for the
 * next call.
 */
#include "front/serve/dict_line_reader.h"

namespace orzu::serve {

std::optional<DictLine> DictLineReader::next() {
  while (true) {
    const std::size_t end = pending_.find('\n', scanned_);
    if (end == std::string::npos) {
      // CR LF counts toward the limit: the text may have 1022 bytes.
      if (pending_.size() > kMaxDictLineBytes - 1) {
        pending_.clear();
        discarding_ = true;
      }
      scanned_ = pending_.size();
      return std::nullopt;
    }
    DictLine line;
    // The tail of a discarded line can itself be short, so its length alone would not show it as
    // too long.
    if (discarding_ || end + 1 > kMaxDictLineBytes) {
      line.too_long = true;
    } else {
      line.text.assign(pending_, 0, end);
      if (!line.text.empty() && line.text.back() == '\r') line.text.pop_back();
    }
    pending_.erase(0, end + 1);
    scanned_ = 0;
    discarding_ = false;
    return line;
  }
}

}  // namespace orzu::serve
