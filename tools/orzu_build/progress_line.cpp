#include "tools/orzu_build/progress_line.h"

#include <cstdio>

#ifdef _WIN32
#include <io.h>
#define ORZU_ISATTY(stream) _isatty(_fileno(stream))
#else
#include <unistd.h>
#define ORZU_ISATTY(stream) isatty(fileno(stream))
#endif

namespace orzu::build_tool {

ProgressLine::ProgressLine(bool enabled)
    : enabled_(enabled), terminal_(enabled && ORZU_ISATTY(stderr) != 0) {}

ProgressLine::~ProgressLine() { finish(); }

void ProgressLine::update(const builder::BuildProgress& progress) {
  if (!enabled_) return;
  const Clock::time_point now = Clock::now();
  if (now - started_ < std::chrono::seconds(1)) return;
  const bool new_phase = progress.phase != last_phase_;
  if (new_phase) last_phase_ = std::string(progress.phase);
  if (!terminal_) {
    if (new_phase) std::fprintf(stderr, "%s...\n", last_phase_.c_str());
    return;
  }
  if (!new_phase && now - last_shown_ < std::chrono::milliseconds(100)) return;
  last_shown_ = now;
  std::string text = last_phase_;
  if (progress.total > 0) {
    text += ": " + std::to_string(progress.done) + "/" + std::to_string(progress.total) + " (" +
            std::to_string(progress.done * 100 / progress.total) + "%)";
  } else {
    text += "...";
  }
  const std::size_t width = text.size();
  if (width < last_width_) text.append(last_width_ - width, ' ');
  last_width_ = width;
  std::fprintf(stderr, "\r%s", text.c_str());
  std::fflush(stderr);
  line_open_ = true;
}

void ProgressLine::finish() {
  if (line_open_) std::fputc('\n', stderr);
  line_open_ = false;
}

}  // namespace orzu::build_tool
