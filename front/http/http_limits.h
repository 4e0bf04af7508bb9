// TransportLimits: the bounds the HTTP face puts on one connection, each a
// flag of `orzu serve` with these defaults. Plain values.
#pragma once

#include <chrono>
#include <cstddef>

namespace orzu::http {

struct TransportLimits {
  // The request line and header fields together, beyond the target; larger
  // is answered 431. --http-max-header-bytes
  std::size_t max_header_bytes = 8 * 1024;
  // The request target (path and query); longer is answered 414.
  // --http-max-target-bytes
  std::size_t max_target_bytes = 4 * 1024;
  // A request body; the API reads none, so any is answered 413.
  std::size_t max_body_bytes = 0;
  // Reading one request (the wait for it on a kept-alive connection
  // included) and writing its answer; past it the connection is closed.
  // --http-request-timeout (milliseconds)
  std::chrono::milliseconds request_timeout{10'000};
};

}  // namespace orzu::http
