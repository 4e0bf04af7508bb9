// orzu: the dictionary component from the command line. See
// front/cli/command_line.h for what it accepts and orzu_command.h for how it
// runs.
#include <iostream>
#include <string_view>

#include "front/cli/orzu_command.h"
#include "front/serve/serve_command.h"

int main(int argc, char** argv) {
  // The command reads and writes through the C++ streams alone.
  std::ios::sync_with_stdio(false);
  // `orzu serve` has a command line of its own (front/serve/serve_command.h).
  if (argc >= 2 && std::string_view(argv[1]) == "serve") {
    return orzu::serve::serve_main(argc, argv, std::cout, std::cerr);
  }
  return orzu::cli::run_orzu(argc, argv, std::cin, std::cout, std::cerr);
}
