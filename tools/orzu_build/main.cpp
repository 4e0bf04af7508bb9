// orzu-build: writes a dictionary database from its text form.
//
//   orzu-build [options] -o OUTPUT INPUT...
//
// Exit status: 0 when the database was written (or, with --check, the text is
// well formed), 1 when the input has errors, or warnings under
// --warnings-as-errors, or the build failed, 2 for a usage error. Errors go
// to standard error, one per line, as "file:line: what is wrong", warnings
// as "file:line: warning: what [kind]".
#include <CLI/CLI.hpp>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "tools/dictionary_builder/dictionary_file.h"
#include "tools/dictionary_builder/dictionary_text.h"
#include "tools/orzu_build/progress_line.h"

namespace {

using namespace orzu::builder;
using orzu::build_tool::ProgressLine;

constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

struct CommandLine {
  std::vector<std::string> inputs;
  std::string output;
  bool no_trigram = false;
  bool no_neighbours = false;
  bool no_trigram_postings = false;
  bool vacuum = false;
  bool check_only = false;
  bool quiet = false;
  bool warnings_as_errors = false;
};

// At most this many warnings are listed; the summary counts them all.
constexpr std::size_t kMaxListedWarnings = 50;

constexpr const char* kDescription =
    "Builds a Velmora ORZU dictionary database from its text form.\n\n"
    "The inputs are UTF-8 text files with the sections [sources], [users],\n"
    "[abbreviations], [lexemes] and [definitions] (see data/README.md); they\n"
    "are read in order as one dictionary. The tool computes the word positions\n"
    "(defindex), the trigram index (lexem_trigram) with its posting lists\n"
    "(lexem_trigram_posting) and the neighbour table of the short forms\n"
    "(lexem_neighbour) itself. The output is written under the\n"
    "name OUTPUT.partial and renamed to OUTPUT only when it is complete, so a\n"
    "failed run never leaves a half-written database.\n\n"
    "Warnings (duplicate forms, which are dropped; forms no look-up can match;\n"
    "headwords missing from their forms; unlisted abbreviations; unbalanced\n"
    "markup) are listed as file:line: warning: and counted in the summary.\n\n"
    "Exit status: 0 done, 1 errors in the input (or warnings, with\n"
    "--warnings-as-errors) or a failed build, 2 usage error.";

void print_build_counts(const std::string& output, const BuildCounts& counts,
                        const TextWarnings& warnings) {
  std::fprintf(stderr, "orzu-build: wrote %s: %s; %s\n", output.c_str(), describe(counts).c_str(),
               describe(warnings).c_str());
}

void print_text_counts(const DictionaryText& dictionary, const TextWarnings& warnings) {
  std::size_t forms = 0;
  for (const LexemeRecord& lexeme : dictionary.lexemes) forms += lexeme.forms.size();
  std::fprintf(stderr,
               "orzu-build: the text is well formed: %zu sources, %zu users, %zu abbreviations, "
               "%zu lexemes (%zu forms), %zu definitions; %s\n",
               dictionary.sources.size(), dictionary.users.size(), dictionary.abbreviations.size(),
               dictionary.lexemes.size(), forms, dictionary.definitions.size(),
               describe(warnings).c_str());
}

// Lists the first warnings; the summary gives the counts of all.
void print_warnings(const TextWarnings& warnings) {
  const std::size_t listed = std::min(warnings.list.size(), kMaxListedWarnings);
  for (std::size_t k = 0; k < listed; ++k) {
    std::fprintf(stderr, "%s\n", warnings.list[k].message.c_str());
  }
  if (warnings.list.size() > listed) {
    std::fprintf(stderr, "orzu-build: %zu more warnings not listed\n",
                 warnings.list.size() - listed);
  }
}

// Command-line words are taken as UTF-8.
std::filesystem::path path_from_utf8(const std::string& text) {
  return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

int run(const CommandLine& command) {
  ProgressLine progress(!command.quiet);
  TextWarnings warnings;
  try {
    std::vector<TextInput> inputs;
    for (const std::string& name : command.inputs) {
      progress.update(BuildProgress{"reading " + name, 0, 0});
      inputs.push_back(read_dictionary_file(path_from_utf8(name)));
    }
    progress.update(BuildProgress{"checking the text", 0, 0});
    DictionaryText dictionary = parse_dictionary_text(inputs, &warnings);
    inputs.clear();
    if (!warnings.list.empty()) {
      progress.finish();
      print_warnings(warnings);
    }
    if (command.warnings_as_errors && warnings.total() > 0) {
      std::fprintf(stderr,
                   "orzu-build: %s, which --warnings-as-errors makes errors; nothing was "
                   "written\n",
                   describe(warnings).c_str());
      return kExitFailed;
    }
    if (command.check_only) {
      progress.finish();
      if (!command.quiet) print_text_counts(dictionary, warnings);
      return kExitOk;
    }
    BuildOptions options;
    options.trigram_index = !command.no_trigram;
    options.neighbour_table = !command.no_neighbours;
    options.trigram_postings = !command.no_trigram_postings;
    options.vacuum = command.vacuum;
    options.progress = [&progress](const BuildProgress& step) { progress.update(step); };
    const BuildCounts counts =
        write_dictionary_file(std::move(dictionary), path_from_utf8(command.output), options);
    progress.finish();
    if (!command.quiet) print_build_counts(command.output, counts, warnings);
    return kExitOk;
  } catch (const TextFormatError& error) {
    progress.finish();
    print_warnings(warnings);
    for (const std::string& message : error.messages()) {
      std::fprintf(stderr, "%s\n", message.c_str());
    }
    std::fprintf(stderr, "orzu-build: nothing was written\n");
  } catch (const std::exception& error) {
    progress.finish();
    std::fprintf(stderr, "orzu-build: %s\norzu-build: nothing was written\n", error.what());
  }
  return kExitFailed;
}

}  // namespace

int main(int argc, char** argv) {
  CommandLine command;
  CLI::App app(kDescription, "orzu-build");
  // Options are "-x" and "--word" everywhere: a path such as /tmp/d.txt is
  // an input, also on Windows.
  app.allow_windows_style_options(false);
  app.add_option("input", command.inputs, "Dictionary text files (UTF-8), read in order")
      ->required()
      ->type_name("FILE");
  app.add_option("-o,--output", command.output,
                 "The database file to write; replaced only when the build succeeds")
      ->type_name("FILE");
  app.add_flag("--no-trigram", command.no_trigram,
               "Leave out the trigram index lexem_trigram (approximate look-ups then scan)");
  app.add_flag("--no-neighbours", command.no_neighbours,
               "Leave out the neighbour table lexem_neighbour (approximate look-ups of short "
               "words then scan)");
  app.add_flag("--no-trigram-postings", command.no_trigram_postings,
               "Leave out the trigram index's posting lists lexem_trigram_posting (approximate "
               "look-ups of longer words then let FTS5 rank every row)");
  app.add_flag("--vacuum", command.vacuum, "Compact the finished file (slower, smaller)");
  app.add_flag("--check", command.check_only, "Only read and check the text; write nothing");
  app.add_flag("-q,--quiet", command.quiet, "No progress line and no summary");
  app.add_flag("--warnings-as-errors", command.warnings_as_errors,
               "Treat warnings as errors: list them and write nothing");
  try {
    app.parse(argc, argv);
    if (!command.check_only && command.output.empty()) {
      throw CLI::RequiredError("--output (or --check)");
    }
  } catch (const CLI::CallForHelp& help) {
    return app.exit(help);
  } catch (const CLI::ParseError& error) {
    app.exit(error);
    return kExitUsage;
  }
  return run(command);
}
