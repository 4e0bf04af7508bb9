// ServerLimits: the bounds `orzu serve` puts on its clients, each set by a
// flag of the command (serve_command.h), with these defaults.
//
// Plain values; copied into the core and read by every connection.
#pragma once

#include <chrono>
#include <cstddef>

namespace orzu::serve {

struct ServerLimits {
  // Connections open at once, all listeners together; one more is refused
  // (DICT: "420") and closed. --max-connections
  std::size_t max_connections = 256;
  // A connection that sends nothing, or reads nothing of what it was sent,
  // for this long is closed. --idle-timeout (seconds)
  std::chrono::milliseconds idle_timeout{std::chrono::seconds(300)};
  // The work of one request: an answer is cut where it stands once this has
  // passed (the regular-expression budget bounds a single look-up on its
  // own). --request-time (milliseconds)
  std::chrono::milliseconds request_time{std::chrono::seconds(2)};
  // Bytes of one answer's text; the definitions or matches past it are left
  // out, and the answer says how many it holds. --max-answer-bytes
  std::size_t max_answer_bytes = 1 << 20;
  // Bytes answered but not yet read by the client that a connection holds;
  // past it the connection stops taking commands until the client reads, so
  // a slow reader costs only its own connection. --max-queued-bytes
  std::size_t max_queued_bytes = 4 << 20;
};

}  // namespace orzu::serve
