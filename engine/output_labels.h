// OutputLabels: the names a definition is shown with (its source's name or
// short name, its user) in the output form, each converted once.
//
// A name's output form depends only on its bytes, the diacritic form and the
// alphabet, so a kept one is never out of date: should the file change, its
// new names are other keys, converted as they come. At most
// kMaxOutputLabels names are kept; past that the store starts again empty.
//
// Ownership and threads. An engine makes one of its own for its request
// unless it is handed one. A connection can keep one for all the requests
// made on it (kept_by), so that a name is converted once per connection,
// not once per request; the store has no lock of its own, so only a caller
// that has the connection to itself for the request (a request's
// connection, database/database_state.h) may take it, and hand it to that
// request's engine. The store lives as long as the connection.
#pragma once

#include <sqlite3.h>

#include <array>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "text/diacritic_variants.h"

namespace orzu {

inline constexpr std::size_t kMaxOutputLabels = 1024;

class OutputLabels {
 public:
  // The name in the output form. The text stays valid until the next call.
  const std::string& label(std::string_view name, DiacriticForm form, OutputAlphabet alphabet);

  // The store the connection keeps, made on first use; nullptr when it
  // cannot be kept (memory exhausted). REQUIRES: the caller alone uses the
  // connection until it is done with the store.
  static OutputLabels* kept_by(sqlite3* connection);

 private:
  struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const {
      return std::hash<std::string_view>{}(text);
    }
  };
  // Key: a name as stored; value: it in one output form.
  using Labels = std::unordered_map<std::string, std::string, TextHash, std::equal_to<>>;

  // One per diacritic form and alphabet.
  std::array<Labels, 2 * 3> labels_;
  std::size_t count_ = 0;
};

}  // namespace orzu
