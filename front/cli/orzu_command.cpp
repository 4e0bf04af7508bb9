#include "front/cli/orzu_command.h"

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include <velmoraorzu/velmoraorzu.h>
#include "database/database_state.h"
#include "front/velmoraorzu_raw.h"
#include "requests/messages.h"

namespace orzu::cli {
namespace {

constexpr char kDatabasePathVariable[] = "VELMORAORZU_DB_PATH";

// Sets an environment variable for its own lifetime.
class ScopedEnvironmentValue {
 public:
  ScopedEnvironmentValue(const char* name, const std::optional<std::string>& value) : name_(name) {
    if (!value.has_value()) return;
    if (const char* previous = std::getenv(name)) previous_ = previous;
    active_ = setenv(name, value->c_str(), 1) == 0;
  }
  ~ScopedEnvironmentValue() {
    if (!active_) return;
    if (previous_.has_value()) {
      setenv(name_, previous_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }
  ScopedEnvironmentValue(const ScopedEnvironmentValue&) = delete;
  ScopedEnvironmentValue& operator=(const ScopedEnvironmentValue&) = delete;

 private:
  const char* name_;
  std::optional<std::string> previous_;
  bool active_ = false;
};

// One reference to a component object, released when it goes out of scope.
class ObjectReference {
 public:
  ObjectReference() : object_(velmoraorzu_create()) {}
  ~ObjectReference() { velmoraorzu_release(object_); }
  ObjectReference(const ObjectReference&) = delete;
  ObjectReference& operator=(const ObjectReference&) = delete;
  velmoraorzu_object* get() const { return object_; }

 private:
  velmoraorzu_object* object_;
};

// C arguments borrowing the texts of the positions.
std::vector<velmoraorzu_argument> c_arguments(const std::vector<PositionValue>& positions) {
  std::vector<velmoraorzu_argument> arguments(positions.size());
  for (std::size_t i = 0; i < positions.size(); ++i) {
    velmoraorzu_argument& argument = arguments[i];
    argument.kind = VELMORAORZU_ARGUMENT_ABSENT;
    if (const auto* number = std::get_if<int32_t>(&positions[i])) {
      argument.kind = VELMORAORZU_ARGUMENT_INT32;
      argument.int32_value = *number;
    } else if (const auto* flag = std::get_if<bool>(&positions[i])) {
      argument.kind = VELMORAORZU_ARGUMENT_BOOL;
      argument.bool_value = *flag ? 1 : 0;
    } else if (const auto* text = std::get_if<std::string>(&positions[i])) {
      argument.kind = VELMORAORZU_ARGUMENT_TEXT;
      argument.text = text->c_str();
    }
  }
  return arguments;
}

int report_internal_error(std::ostream& err, const velmoraorzu_exception_info& exception) {
  err << (exception.description != nullptr ? exception.description
                                           : VELMORAORZU_EXCEPTION_DESCRIPTION)
      << '\n';
  return kExitInternalError;
}

}  // namespace

int exit_status_for_answer(Command command, std::string_view answer) {
  // Messages never end in a line feed; lists and definitions always do.
  const bool is_message = answer.empty() || answer.back() != '\n';
  if (is_message && answer.starts_with(kOpenErrorPrefix)) return kExitDatabaseUnavailable;
  if (command == Command::dictionaries) return kExitFound;
  if (answer == kEmptyTextMessage || answer == kWordNotFoundMessage ||
      answer == kTextNotFoundMessage) {
    return kExitNotFound;
  }
  return kExitFound;
}

int run_command_line(const CommandLine& command_line, std::ostream& out, std::ostream& err) {
  const ScopedEnvironmentValue database_path(kDatabasePathVariable, command_line.database_path);
  const ObjectReference object;
  if (object.get() == nullptr) {
    err << VELMORAORZU_EXCEPTION_DESCRIPTION << '\n';
    return kExitInternalError;
  }

  const std::vector<velmoraorzu_argument> arguments = c_arguments(command_line.positions);
  const auto count = static_cast<uint32_t>(arguments.size());
  char* answer = nullptr;
  size_t length = 0;
  velmoraorzu_exception_info exception{};
  velmoraorzu_status status;
  if (command_line.command == Command::search && command_line.raw) {
    status =
        velmoraorzu_search_raw(object.get(), arguments.data(), count, &answer, &length, &exception);
  } else {
    const int32_t dispid = command_line.command == Command::search
                               ? VELMORAORZU_DISPID_SEARCH
                               : VELMORAORZU_DISPID_GET_DICTIONARIES;
    status = velmoraorzu_invoke(object.get(), dispid, VELMORAORZU_DISPATCH_METHOD, arguments.data(),
                                count, &answer, &length, &exception);
  }

  if (status == VELMORAORZU_DISP_E_EXCEPTION) return report_internal_error(err, exception);
  if (status != VELMORAORZU_S_OK || answer == nullptr) {
    err << "orzu: the component answered status 0x" << std::hex << static_cast<uint32_t>(status)
        << std::dec << '\n';
    return kExitInternalError;
  }
  const std::string text(answer, length);
  velmoraorzu_free_text(answer);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  out.flush();
  return exit_status_for_answer(command_line.command, text);
}

int run_orzu(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
  const ParseOutcome outcome = parse_command_line(argc, argv);
  if (!outcome.command_line.has_value()) {
    out << outcome.help_text;
    err << outcome.error_message;
    return outcome.exit_status;
  }
  return run_command_line(*outcome.command_line, out, err);
}

}  // namespace orzu::cli
