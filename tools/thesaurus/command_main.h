// The shared end of the thesaurus tools' main(): parse the command line, run,
// and turn the outcome into the exit status: what `run` returns; 1 when it
// throws, with "<name>: <message>" on standard error; 2 for a usage error,
// which CLI11 prints; 0 after printing the help.
#pragma once

#include <CLI/CLI.hpp>

#include <cstdio>
#include <exception>

namespace orzu::thesaurus {

template <typename Run>
int parse_and_run(CLI::App& app, int argc, char** argv, const char* name, Run run) {
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& help) {
    return app.exit(help);
  } catch (const CLI::ParseError& error) {
    app.exit(error);
    return 2;
  }
  try {
    return run();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s: %s\n", name, error.what());
    return 1;
  }
}

}  // namespace orzu::thesaurus
