/*
 * Builds log lines and passes them to one stream through a shared buffer. request() formats its
 * line first and takes the mutex just to append it, while note() appends and drains at once. The
 * stream is written in write_gathered() alone, with the mutex held, so request lines and notes
 * come out whole and in the order they entered the buffer. pending_ mirrors whether the buffer
 * holds lines, which lets flush() return without locking when there is nothing to write.
 */
#include "front/serve/request_log.h"

#include <cstdio>
#include <ctime>

namespace orzu::serve {
namespace {

constexpr std::size_t kMaxLoggedCommandBytes = 200;

std::string utc_now() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  const auto milliseconds =
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  // gmtime_r fills this local struct; gmtime would share one static result between the threads
  // that log.
  std::tm parts{};
  gmtime_r(&seconds, &parts);
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", parts.tm_year + 1900,
                parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec,
                static_cast<int>(milliseconds));
  return text;
}

}  // namespace

std::string log_quoted(std::string_view command) {
  std::string quoted = "\"";
  const std::size_t shown =
      command.size() < kMaxLoggedCommandBytes ? command.size() : kMaxLoggedCommandBytes;
  for (std::size_t i = 0; i < shown; ++i) {
    // Unsigned, so that UTF-8 bytes from 0x80 up do not compare as negative and get escaped as
    // control bytes.
    const unsigned char c = static_cast<unsigned char>(command[i]);
    if (c == '"' || c == '\\') {
      quoted += '\\';
      quoted += static_cast<char>(c);
    } else if (c < 0x20 || c == 0x7F) {
      // Four characters and the terminating NUL: a newline becomes \x0A.
      char escaped[5];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
      quoted += escaped;
    } else {
      quoted += static_cast<char>(c);
    }
  }
  if (shown < command.size()) quoted += "...";
  return quoted + "\"";
}

void RequestLog::request(std::string_view client, std::string_view protocol,
                         std::string_view command, int status, std::chrono::microseconds spent) {
  if (quiet_) return;
  std::string line = utc_now();
  line.reserve(line.size() + client.size() + protocol.size() + command.size() + 32);
  line += ' ';
  line += client;
  line += ' ';
  line += protocol;
  line += ' ';
  line += log_quoted(command);
  line += ' ';
  line += std::to_string(status);
  line += ' ';
  line += std::to_string(spent.count());
  line += "us\n";
  const std::lock_guard lock(mutex_);
  gathered_ += line;
  pending_.store(true, std::memory_order_relaxed);
  if (gathered_.size() >= kFlushBytes) write_gathered();
}

void RequestLog::note(std::string_view client, std::string_view text) {
  const std::string line = utc_now() + " " + std::string(client) + " " + std::string(text) + "\n";
  const std::lock_guard lock(mutex_);
  gathered_ += line;
  write_gathered();
}

void RequestLog::flush() {
  // Relaxed order is enough, because gathered_ itself is read only under the mutex.
  if (!pending_.load(std::memory_order_relaxed)) return;
  const std::lock_guard lock(mutex_);
  write_gathered();
}

void RequestLog::write_gathered() {
  out_ << gathered_;
  out_.flush();
  gathered_.clear();
  pending_.store(false, std::memory_order_relaxed);
}

}  // namespace orzu::serve
