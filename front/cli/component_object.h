// ComponentObject: one object of the component's C interface, as the `orzu`
// command uses it, and Reply: the answer of one call read into C++ values.
//
// The object is made on the dictionary file the command line names, or by
// the component's own rules when it names none; it is released with the
// ComponentObject. Calls pass every position with the kind it holds, texts
// with their length (a query may hold NUL bytes). A Reply copies everything
// out of the answer object, which is freed before the call returns; nothing
// in it is ever a message to be recognised by its wording: the outcome says
// what the text is.
//
// Used by one thread (the command's); the component itself would allow more.
#pragma once

#include <velmoraorzu/velmoraorzu.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "front/cli/command_line.h"

namespace orzu::cli {

struct Definition {
  std::string text;
  int32_t source_id = 0;
  std::string source_name;
  std::string user;
};

struct Dictionary {
  int32_t id = 0;
  std::string shortname;
  std::string name;
};

struct Reply {
  // VELMORAORZU_S_OK when the member answered; otherwise the call's status
  // (VELMORAORZU_DISP_E_EXCEPTION for an internal failure) and no answer.
  velmoraorzu_status status = VELMORAORZU_S_OK;
  int32_t outcome = VELMORAORZU_OUTCOME_FOUND;  // a velmoraorzu_outcome
  std::string text;
  std::vector<Definition> definitions;   // search
  std::vector<Dictionary> dictionaries;  // get_dictionaries
  std::string error_description;         // when status is not S_OK

  bool answered() const { return status == VELMORAORZU_S_OK; }
};

class ComponentObject {
 public:
  explicit ComponentObject(const std::optional<std::string>& database_path);
  ~ComponentObject();
  ComponentObject(const ComponentObject&) = delete;
  ComponentObject& operator=(const ComponentObject&) = delete;

  // False when the object could not be made (memory short).
  bool created() const { return object_ != nullptr; }

  // REQUIRES: created(); positions as CommandLine holds them.
  Reply search(const std::vector<PositionValue>& positions, bool raw) const;
  Reply list_dictionaries(const std::vector<PositionValue>& positions) const;

 private:
  velmoraorzu_object* object_;
};

}  // namespace orzu::cli
