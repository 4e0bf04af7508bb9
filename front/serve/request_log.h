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
// Request lines are gathered and written together, a write of the stream
// per kFlushBytes rather than one per request (at many thousand requests a
// second a write per line, under the lock, is what a worker would wait
// for); the server's workers call flush() before they sleep, so a line is
// held back only while its worker is busy. Every other line is written at
// once, after those gathered before it.
//
// Threads: any number at once; each line is written whole, in the order
// the calls took the lock.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <mutex>
#include <ostream>
#include <string>
#include <string_view>

namespace orzu::serve {

class RequestLog {
 public:
  RequestLog(std::ostream& out, bool quiet) : out_(out), quiet_(quiet) {}

  static constexpr std::size_t kFlushBytes = 16 * 1024;

  RequestLog(const RequestLog&) = delete;
  RequestLog& operator=(const RequestLog&) = delete;
  ~RequestLog() { flush(); }

  void request(std::string_view client, std::string_view protocol, std::string_view command,
               int status, std::chrono::microseconds spent);
  // A line that is not a request's: always written, at once.
  void note(std::string_view client, std::string_view text);
  // Writes the request lines gathered so far.
  void flush();

 private:
  void write_gathered();  // REQUIRES: mutex_ held

  std::ostream& out_;
  bool quiet_;
  std::mutex mutex_;
  std::string gathered_;
  std::atomic<bool> pending_{false};  // gathered_ holds lines
};

// The command as the log shows it: printable, quoted, bounded.
std::string log_quoted(std::string_view command);

}  // namespace orzu::serve
