// HttpServer: HTTP/1.1 with keep-alive on one listening socket, answered by
// an HttpResponder. Boost.Beast reads and writes the messages; the sockets
// run on the io_context the caller owns, on whatever threads run it (each
// connection on its own strand, so one connection's handlers never overlap).
//
// Limits, each refused with a JSON error and the connection closed:
//   max_header_bytes   the request line and header fields together, beyond
//                      the target: 431;
//   max_target_bytes   the request target (path and query): 414;
//   max_body_bytes     a body (the API reads none): 413;
//   request_timeout    reading one request and writing its answer, and the
//                      wait for the next request on a kept-alive
//                      connection: the connection is closed.
// A message Beast cannot read is answered 400 and the connection closed.
// Every answer gets Content-Length; a HEAD gets the headers of the GET with
// no body; "Connection: close" when the client asked for it or the server
// is stopping.
//
// Lifetime: make it with make_shared (connections hold it), start() once;
// stop() closes the listening socket and every connection after its answer
// under way, and may be called from any thread. The responder must outlive
// the io_context's last handler. Each request is reported to on_request, when
// set, from the connection's strand.
#pragma once

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "front/http/http_responder.h"

namespace orzu::http {

struct TransportLimits {
  std::size_t max_header_bytes = 8 * 1024;
  std::size_t max_target_bytes = 4 * 1024;
  std::size_t max_body_bytes = 0;
  std::chrono::milliseconds request_timeout{10'000};
};

// One answered request, for the server's log.
struct RequestRecord {
  std::string client;  // address:port
  std::string method;
  std::string target;
  unsigned status = 0;
  std::chrono::microseconds elapsed{0};
};

class HttpConnection;

class HttpServer : public std::enable_shared_from_this<HttpServer> {
 public:
  // Binds and listens at once; throws boost::system::system_error when the
  // address cannot be bound. Port 0 takes a free port (local_endpoint()).
  HttpServer(boost::asio::io_context& context, const boost::asio::ip::tcp::endpoint& endpoint,
             const HttpResponder& responder, const TransportLimits& limits);
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  void start();
  void stop();

  boost::asio::ip::tcp::endpoint local_endpoint() const { return endpoint_; }

  std::function<void(const RequestRecord&)> on_request;

 private:
  friend class HttpConnection;
  void accept_next();
  void forget(HttpConnection* connection);

  boost::asio::io_context& context_;
  boost::asio::ip::tcp::acceptor acceptor_;
  boost::asio::ip::tcp::endpoint endpoint_;
  const HttpResponder& responder_;
  TransportLimits limits_;

  std::mutex connections_mutex_;
  bool stopping_ = false;                                  // GUARDED_BY(connections_mutex_)
  std::vector<std::weak_ptr<HttpConnection>> connections_;  // GUARDED_BY(connections_mutex_)
};

// "127.0.0.1:8080", "[::1]:8080", "0.0.0.0:80": the endpoint, or nullopt
// with a reason in *error.
std::optional<boost::asio::ip::tcp::endpoint> parse_listen_address(const std::string& text,
                                                                  std::string* error);

}  // namespace orzu::http
