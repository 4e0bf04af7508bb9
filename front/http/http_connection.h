// HttpConnection: one accepted socket spoken to in HTTP/1.1 with keep-alive,
// each request answered by an HttpResponder. Boost.Beast reads and writes
// the messages; the connection's handlers run one at a time on the socket's
// executor (give it a strand when several threads run the io_context). A
// request that context.long_requests says may take long is answered through
// it, off that executor; the connection waits for it (answers go in order).
//
// Refused with a JSON error, and the connection closed after it:
//   a header beyond limits.max_header_bytes         431
//   a target beyond limits.max_target_bytes         414
//   a body beyond limits.max_body_bytes             413
//   a message Beast cannot read as HTTP/1.1         400
// A client that does not complete a request (or does not read its answer)
// within limits.request_timeout is closed without a word. Every answer gets
// Content-Length; a HEAD gets the headers of its GET, without the body;
// "Connection: close" goes out when the client asked for it or the
// connection was asked to close.
//
// Lifetime: start() keeps the connection alive through its own handlers
// until it closes; `held` (the server's ticket for it) lives exactly as long.
// close_when_idle() may be called from any thread: a connection waiting for
// a request closes at once, one answering closes after its answer. The
// shared context must outlive every connection (the connections hold it).
#pragma once

#include <boost/asio/ip/tcp.hpp>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "front/http/http_limits.h"
#include "front/http/http_responder.h"

namespace orzu::http {

// One answered request, for the server's log.
struct RequestRecord {
  std::string client;  // address:port
  std::string method;  // "-" when the request could not be read
  std::string target;
  unsigned status = 0;
  std::chrono::microseconds elapsed{0};
};

// Where the answers that may take long are made, away from the thread of
// the connection (and of the other connections it serves).
struct LongRequests {
  // Whether the request with this target may take long.
  std::function<bool(std::string_view target)> may_take_long;
  // Calls answer() elsewhere, then done(response) on connection (the
  // socket's executor).
  std::function<void(const boost::asio::any_io_executor& connection,
                     std::function<HttpResponse()> answer, std::function<void(HttpResponse)> done)>
      run;
};

// What every connection of one listener shares; immutable once made.
struct HttpConnectionContext {
  const HttpResponder& responder;
  TransportLimits limits;
  // Called on the connection's executor after each answer; may be empty.
  std::function<void(const RequestRecord&)> on_request;
  // Empty: every request is answered on the connection's executor.
  LongRequests long_requests = {};
};

// The peer of socket as the log writes it ("127.0.0.1:51234",
// "[::1]:51234"), or "-" when it is gone.
std::string client_address(const boost::asio::ip::tcp::socket& socket);

class HttpConnection {
 public:
  virtual ~HttpConnection() = default;
  virtual void close_when_idle() = 0;

  static std::shared_ptr<HttpConnection> start(boost::asio::ip::tcp::socket socket,
                                               std::shared_ptr<const HttpConnectionContext> context,
                                               std::shared_ptr<void> held);
};

}  // namespace orzu::http
