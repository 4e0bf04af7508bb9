// ServedDictionaryCalls: DictionaryCalls on the server's one Dictionary
// (front/serve/dictionary.h), so that HTTP requests share its file, its
// connection pool and its reopening on SIGHUP with every other face.
//
// A call turns its positions into the component's arguments, runs the
// request on the dictionary's current file and reads the answer as the
// component's C interface gives it: the same outcome numbers and items,
// and an internal failure as VELMORAORZU_DISP_E_EXCEPTION with the
// component's fixed description. Threads: any number at once.
#pragma once

#include "front/http/dictionary_calls.h"
#include "front/serve/dictionary.h"

namespace orzu::http {

class ServedDictionaryCalls : public DictionaryCalls {
 public:
  // Borrows dictionary, which must outlive this.
  explicit ServedDictionaryCalls(serve::Dictionary& dictionary) : dictionary_(dictionary) {}

  cli::Reply search(const std::vector<cli::PositionValue>& positions, bool raw) const override;
  cli::Reply list_dictionaries(const std::vector<cli::PositionValue>& positions) const override;
  std::optional<std::string> dictionary_file() const override { return dictionary_.path(); }

 private:
  serve::Dictionary& dictionary_;
};

// The positions of `search` that hold every field of options (the server's
// defaults, for HttpSettings::search_defaults); the text stays absent.
std::vector<cli::PositionValue> search_positions_of(const SearchOptions& options);

}  // namespace orzu::http
