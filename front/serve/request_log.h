// RequestLog: one line per request on a stream (standard error), and the
// lines that are always written (the startup line, closed connections,
// errors).
//
//   2027-01-02T19:40:01.123Z 127.0.0.1:51234 dict "DEFINE * casa" 150 42us
//
// The time is UTC with milliseconds; the command is quoted with its control
// bytes and quotes escaped and cut at 200 bytes, so a line never breaks the
// log. With quiet, request lines are dropped and the rest is kept.
//
// Threads: any number at once; each line is written whole, under a lock.
#pragma once

#include <chrono>
#include <mutex>
#include <ostream>
#include <string>
#include <string_view>

namespace orzu::serve {

class RequestLog {
 public:
  RequestLog(std::ostream& out, bool quiet) : out_(out), quiet_(quiet) {}

  void request(std::string_view client, std::string_view protocol, std::string_view command,
               int status, std::chrono::microseconds spent);
  // A line that is not a request's: always written.
  void note(std::string_view client, std::string_view text);

 private:
  void write(const std::string& line);

  std::ostream& out_;
  bool quiet_;
  std::mutex mutex_;
};

// The command as the log shows it: printable, quoted, bounded.
std::string log_quoted(std::string_view command);

}  // namespace orzu::serve
