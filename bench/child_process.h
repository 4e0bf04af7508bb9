// run_child_process: runs a program (this benchmark, in one of its hidden
// child modes) with the given words as its arguments (the first is the
// program's path), collects its standard output and waits for it. True when
// it started and exited with status 0. Linux only.
#pragma once

#include <string>
#include <vector>

namespace orzu::bench {

bool run_child_process(std::vector<std::string> words, std::string& output);

}  // namespace orzu::bench
