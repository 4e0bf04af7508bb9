// ProgressLine: the one line on standard error that tells a maintainer what a
// long build is doing.
//
// Quiet for the first second, so that small builds print nothing. After
// that, on a terminal, one line is rewritten in place ("phase: done/total"),
// at most ten times a second; when standard error is not a terminal (a log),
// each phase is written once, on a line of its own. finish() ends the line.
// Not thread-safe: the build reports from one thread.
#pragma once

#include <chrono>
#include <string>

#include "tools/dictionary_builder/dictionary_writer.h"

namespace orzu::build_tool {

class ProgressLine {
 public:
  explicit ProgressLine(bool enabled);
  ~ProgressLine();
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

  void update(const builder::BuildProgress& progress);
  void finish();

 private:
  using Clock = std::chrono::steady_clock;

  bool enabled_;
  bool terminal_;
  bool line_open_ = false;
  Clock::time_point started_ = Clock::now();
  Clock::time_point last_shown_{};
  std::string last_phase_;
  std::size_t last_width_ = 0;
};

}  // namespace orzu::build_tool
