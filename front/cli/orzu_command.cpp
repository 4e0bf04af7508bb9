#include "front/cli/orzu_command.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <velmoraorzu/velmoraorzu.h>
#include "front/cli/component_object.h"
#include "front/cli/component_options.h"
#include "front/cli/json_records.h"
#include "front/cli/query_lines.h"

namespace orzu::cli {
namespace {

constexpr char kStandardInputLabel[] = "(standard input)";

int status_of(const Reply& reply) {
  return reply.answered() ? exit_status_for_outcome(reply.outcome) : kExitInternalError;
}

// Prints each answer as the command line asked (see orzu_command.h).
class AnswerPrinter {
 public:
  AnswerPrinter(OutputFormat format, bool many_queries, std::ostream& out)
      : format_(format), many_queries_(many_queries), out_(out) {}

  void search(const std::string& query, const Reply& reply) {
    if (format_ == OutputFormat::json) {
      out_ << search_record(query, reply);
    } else {
      plain(reply);
    }
    out_.flush();
  }

  void dictionaries(const Reply& reply) {
    if (format_ == OutputFormat::json) {
      out_ << dictionaries_record(reply);
    } else {
      plain(reply);
    }
    out_.flush();
  }

  void refused(const std::string& reason) {
    if (format_ == OutputFormat::json) {
      out_ << refused_record(reason);
    } else {
      out_ << '\0';
    }
    out_.flush();
  }

 private:
  // With many queries a NUL byte ends each record, so a NUL inside an answer
  // (a definition body may hold one) is left out there: one answer, one
  // record. --json keeps it, escaped.
  void plain(const Reply& reply) {
    if (reply.answered()) {
      if (many_queries_) {
        std::string text = reply.text;
        std::erase(text, '\0');
        out_.write(text.data(), static_cast<std::streamsize>(text.size()));
      } else {
        out_.write(reply.text.data(), static_cast<std::streamsize>(reply.text.size()));
      }
      out_ << '\n';
    }
    if (many_queries_) out_ << '\0';
  }

  OutputFormat format_;
  bool many_queries_;
  std::ostream& out_;
};

bool equals_ignoring_ascii_case(std::string_view a, std::string_view b) {
  const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [&](char x, char y) { return lower(x) == lower(y); });
}

// What --source NAME came to: the number to search, the status to end with,
// or nothing to do (the dictionary could not be opened: the search will say
// so itself).
struct SourceResolution {
  std::optional<int32_t> id;
  std::optional<int> exit_status;
};

// The short names are matched as 'orzu dictionaries' writes them (cedilla
// letters), with comma-below letters, and without diacritics.
SourceResolution resolve_source_name(const ComponentObject& object, const std::string& name,
                                     std::ostream& err) {
  const std::array<std::vector<PositionValue>, 3> forms = {{
      {std::string("all"), std::string("sedila")},
      {std::string("all"), std::string("comma")},
      {std::string("en"), std::string("sedila")},
  }};
  std::vector<Dictionary> listed;
  std::vector<int32_t> matching;
  for (const std::vector<PositionValue>& form : forms) {
    const Reply reply = object.list_dictionaries(form);
    if (!reply.answered()) {
      err << reply.error_description << '\n';
      return {std::nullopt, kExitInternalError};
    }
    if (reply.outcome != VELMORAORZU_OUTCOME_FOUND) return {};
    if (listed.empty()) listed = reply.dictionaries;
    for (const Dictionary& dictionary : reply.dictionaries) {
      if (equals_ignoring_ascii_case(dictionary.shortname, name) &&
          std::find(matching.begin(), matching.end(), dictionary.id) == matching.end()) {
        matching.push_back(dictionary.id);
      }
    }
  }
  if (matching.size() == 1) return {matching.front(), std::nullopt};

  std::string message = "--source: '" + name + "' ";
  if (matching.empty()) {
    message += "is not the short name of a dictionary; the dictionaries:";
    for (const Dictionary& dictionary : listed) {
      message += " " + std::to_string(dictionary.id) + " " + dictionary.shortname +
                 (&dictionary != &listed.back() ? "," : "");
    }
    if (listed.empty()) message += " none";
  } else {
    message += "is the short name of several dictionaries:";
    for (int32_t id : matching) {
      message += " " + std::to_string(id) + (id != matching.back() ? "," : "");
    }
    message += "; give the number";
  }
  err << usage_error_text(message);
  return {std::nullopt, kExitUsage};
}

void report(std::ostream& err, const std::string& label, std::size_t line,
            const std::string& what) {
  err << "orzu: " << label << ':' << line << ": " << what << '\n';
}

int run_one_query(const ComponentObject& object, const CommandLine& command_line,
                  AnswerPrinter& printer, std::ostream& err) {
  const Reply reply = object.search(command_line.positions, command_line.raw);
  if (!reply.answered()) err << reply.error_description << '\n';
  const auto* text = std::get_if<std::string>(&command_line.positions[kSearchTextPosition]);
  printer.search(text != nullptr ? *text : std::string(), reply);
  return status_of(reply);
}

// The lines of one stream, each a query; the most serious status met.
int run_lines(const ComponentObject& object, const CommandLine& command_line, std::istream& stream,
              const std::string& label, AnswerPrinter& printer, std::ostream& err) {
  int status = kExitFound;
  std::vector<PositionValue> positions = command_line.positions;
  QueryLines lines(stream);
  while (std::optional<QueryLine> line = lines.next()) {
    if (line->too_long) {
      const std::string reason = "the line is longer than " + std::to_string(kMaxQueryLineBytes) +
                                 " bytes; it was not looked up";
      report(err, label, line->number, reason);
      printer.refused(reason);
      status = more_serious_status(status, kExitUsage);
      continue;
    }
    positions[kSearchTextPosition] = line->text;
    const Reply reply = object.search(positions, command_line.raw);
    if (!reply.answered()) report(err, label, line->number, reply.error_description);
    printer.search(line->text, reply);
    status = more_serious_status(status, status_of(reply));
  }
  if (lines.read_failed()) {
    err << "orzu: " << label << ": the rest could not be read\n";
    status = more_serious_status(status, kExitUsage);
  }
  return status;
}

int run_query_files(const ComponentObject& object, const CommandLine& command_line,
                    std::istream& in, AnswerPrinter& printer, std::ostream& err) {
  int status = kExitFound;
  for (const std::string& file : command_line.query_files) {
    if (file == kStandardInputName) {
      status = more_serious_status(
          status, run_lines(object, command_line, in, kStandardInputLabel, printer, err));
      continue;
    }
    std::ifstream opened(file, std::ios::binary);
    if (!opened) {
      err << "orzu: " << file << ": cannot be read: " << std::strerror(errno) << '\n';
      status = more_serious_status(status, kExitUsage);
      continue;
    }
    status =
        more_serious_status(status, run_lines(object, command_line, opened, file, printer, err));
  }
  return status;
}

int run_search(const ComponentObject& object, CommandLine command_line, std::istream& in,
               std::ostream& out, std::ostream& err) {
  if (command_line.source_name.has_value()) {
    const SourceResolution source = resolve_source_name(object, *command_line.source_name, err);
    if (source.exit_status.has_value()) return *source.exit_status;
    if (source.id.has_value()) {
      command_line.positions[component_option(VELMORAORZU_DISPID_SEARCH, "source_id").position] =
          *source.id;
    }
  }
  AnswerPrinter printer(command_line.format, command_line.reads_queries(), out);
  if (!command_line.reads_queries()) return run_one_query(object, command_line, printer, err);
  return run_query_files(object, command_line, in, printer, err);
}

}  // namespace

int exit_status_for_outcome(int32_t outcome) {
  switch (outcome) {
    case VELMORAORZU_OUTCOME_FOUND:
      return kExitFound;
    case VELMORAORZU_OUTCOME_NOTHING_FOUND:
    case VELMORAORZU_OUTCOME_NO_TEXT:
      return kExitNotFound;
    case VELMORAORZU_OUTCOME_DATABASE_UNAVAILABLE:
      return kExitDatabaseUnavailable;
    default:
      return kExitInternalError;
  }
}

int more_serious_status(int first, int second) {
  constexpr std::array<int, 5> kLeastFirst = {kExitFound, kExitNotFound, kExitUsage,
                                              kExitDatabaseUnavailable, kExitInternalError};
  const auto rank = [&](int status) {
    const auto* found = std::find(kLeastFirst.begin(), kLeastFirst.end(), status);
    return found != kLeastFirst.end() ? found - kLeastFirst.begin()
                                      : static_cast<std::ptrdiff_t>(kLeastFirst.size());
  };
  return rank(second) > rank(first) ? second : first;
}

int run_command_line(const CommandLine& command_line, std::istream& in, std::ostream& out,
                     std::ostream& err) {
  const ComponentObject object(command_line.database_path);
  if (!object.created()) {
    err << VELMORAORZU_EXCEPTION_DESCRIPTION << '\n';
    return kExitInternalError;
  }
  if (command_line.command == Command::search) {
    return run_search(object, command_line, in, out, err);
  }
  const Reply reply = object.list_dictionaries(command_line.positions);
  if (!reply.answered()) err << reply.error_description << '\n';
  AnswerPrinter(command_line.format, false, out).dictionaries(reply);
  return status_of(reply);
}

int run_orzu(int argc, const char* const* argv, std::istream& in, std::ostream& out,
             std::ostream& err) {
  const ParseOutcome outcome = parse_command_line(argc, argv);
  if (!outcome.command_line.has_value()) {
    out << outcome.help_text;
    err << outcome.error_message;
    return outcome.exit_status;
  }
  return run_command_line(*outcome.command_line, in, out, err);
}

}  // namespace orzu::cli
