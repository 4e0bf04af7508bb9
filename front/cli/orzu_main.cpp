// orzu: the dictionary component from the command line. See
// front/cli/command_line.h for what it accepts and orzu_command.h for how it
// runs.
#include <iostream>

#include "front/cli/orzu_command.h"

int main(int argc, char** argv) {
  // The command reads and writes through the C++ streams alone.
  std::ios::sync_with_stdio(false);
  return orzu::cli::run_orzu(argc, argv, std::cin, std::cout, std::cerr);
}
