// DictionaryCalls: what the HTTP front asks of the dictionary it serves: the
// component's two members on positional arguments, answered as the `orzu`
// command reads them (cli::Reply: the outcome, the exact text, the items,
// or the failure with the component's fixed description), and the file
// that answers, so that an answer's ETag can follow it.
//
// ComponentObjectCalls runs the calls on one object of the component's C
// interface, which any number of threads may share (velmoraorzu.h).
//
// Threads: implementations answer from any number of threads at once.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "front/cli/command_line.h"
#include "front/cli/component_object.h"

namespace orzu::http {

class DictionaryCalls {
 public:
  virtual ~DictionaryCalls() = default;
  // positions as cli::CommandLine holds them; raw: without the input filter.
  virtual cli::Reply search(const std::vector<cli::PositionValue>& positions, bool raw) const = 0;
  virtual cli::Reply list_dictionaries(const std::vector<cli::PositionValue>& positions) const = 0;
  // The dictionary file answering now; nullopt when it is not known.
  virtual std::optional<std::string> dictionary_file() const = 0;
};

class ComponentObjectCalls : public DictionaryCalls {
 public:
  // Borrows object, which must outlive this; file as the object was made on.
  ComponentObjectCalls(const cli::ComponentObject& object, std::optional<std::string> file)
      : object_(object), file_(std::move(file)) {}

  cli::Reply search(const std::vector<cli::PositionValue>& positions, bool raw) const override {
    return object_.search(positions, raw);
  }
  cli::Reply list_dictionaries(const std::vector<cli::PositionValue>& positions) const override {
    return object_.list_dictionaries(positions);
  }
  std::optional<std::string> dictionary_file() const override { return file_; }

 private:
  const cli::ComponentObject& object_;
  std::optional<std::string> file_;
};

}  // namespace orzu::http
