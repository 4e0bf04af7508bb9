/*
 * Accepts TCP connections and carries HTTP messages between clients and the responder through
 * asynchronous callbacks. The accept loop makes one HttpConnection per socket, which then cycles
 * through read_next, on_read, send and on_write until something ends it. A connection owns the
 * server through a shared pointer while the server keeps only weak ones, so neither keeps the
 * other alive for good. The connection list and the stopping flag are shared under one mutex; a
 * connection's own state is used on its strand and needs no lock.
 */
#include "front/http/http_server.h"

#include <boost/asio/dispatch.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ip/v6_only.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <charconv>
#include <optional>

#include <velmoraorzu/velmoraorzu.h>

namespace orzu::http {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace bhttp = boost::beast::http;
using tcp = net::ip::tcp;

namespace {

// An IPv6 host goes in brackets so that its colons cannot be confused with the one before the
// port: "[::1]:8080".
std::string endpoint_text(const tcp::endpoint& endpoint) {
  const net::ip::address address = endpoint.address();
  const std::string host = address.is_v6() ? "[" + address.to_string() + "]" : address.to_string();
  return host + ":" + std::to_string(endpoint.port());
}

// True for any error of Beast's HTTP category, found by comparing with the category of one known
// member. That category also holds the size limits and end_of_stream, so on_read has to sort those
// out itself.
bool is_parse_error(const beast::error_code& error) {
  return error.category() == bhttp::make_error_code(bhttp::error::bad_target).category();
}

std::string header_value(const bhttp::request<bhttp::string_body>& request, bhttp::field field) {
  const auto found = request.find(field);
  return found == request.end() ? std::string() : std::string(found->value());
}

}  // namespace

// One accepted connection: reads requests one after the other, answers
// each, and closes on a refusal, a timeout, the client's wish or the
// server's stop. Lives as long as a handler holds it.
class HttpConnection : public std::enable_shared_from_this<HttpConnection> {
 public:
  // The peer's address is read now, while the socket is fresh, because the log needs it after the
  // client may have left. A failure here leaves the text of an empty endpoint rather than an
  // exception.
  HttpConnection(tcp::socket socket, std::shared_ptr<HttpServer> server)
      : stream_(std::move(socket)), server_(std::move(server)) {
    beast::error_code ignored;
    client_ = endpoint_text(stream_.socket().remote_endpoint(ignored));
  }

  ~HttpConnection() { server_->forget(this); }

  void start() {
    // Separate from the constructor because shared_from_this() works only once a shared_ptr owns
    // the object. The dispatch moves the first read onto the connection's strand.
    net::dispatch(stream_.get_executor(),
                  beast::bind_front_handler(&HttpConnection::read_next, shared_from_this()));
  }

  // From any thread: close now when waiting for a request, after the answer
  // otherwise.
  void close_when_idle() {
    // Posted to the strand because closing_ and answering_ are used there without a lock; the
    // captured pointer keeps the connection alive until the lambda has run.
    net::post(stream_.get_executor(), [self = shared_from_this()] {
      self->closing_ = true;
      if (!self->answering_) self->close();
    });
  }

 private:
  const TransportLimits& limits() const { return server_->limits_; }

  void read_next() {
    // Catches a stop that came during the last answer: that answer may have promised keep-alive,
    // but no further request is read.
    if (closing_) return close();
    // A Beast parser reads a single message, so each request gets a new one. buffer_ is kept,
    // since it may already hold the first bytes of the next request.
    parser_.emplace();
    // Beast's limit covers the request line and the fields together, so the two limits are added:
    // by default 8192 + 4096 = 12288 bytes. A 5000-byte target with short headers thus gets
    // through the parser and meets its own 414 in on_read.
    parser_->header_limit(static_cast<std::uint32_t>(limits().max_header_bytes +
                                                     limits().max_target_bytes));
    parser_->body_limit(limits().max_body_bytes);
    stream_.expires_after(limits().request_timeout);
    bhttp::async_read(stream_, buffer_, *parser_,
                      beast::bind_front_handler(&HttpConnection::on_read, shared_from_this()));
  }

  void on_read(beast::error_code error, std::size_t) {
    // Taken when the read has ended, so the reported time covers answering and writing but not the
    // wait for the client.
    started_ = std::chrono::steady_clock::now();
    // The limit errors belong to the same category as the parse errors, so they must be tested
    // first or they would be answered 400.
    if (error == bhttp::error::header_limit) {
      return refuse(431, "header_too_large",
                    "the request's header is larger than " +
                        std::to_string(limits().max_header_bytes) + " bytes");
    }
    if (error == bhttp::error::body_limit) {
      return refuse(413, "body_too_large", "this server reads no request body");
    }
    // A client that closes between requests or in the middle of one also yields an error of this
    // category; nobody is left to answer, so these two fall through to the plain close.
    if (error && is_parse_error(error) && error != bhttp::error::end_of_stream &&
        error != bhttp::error::partial_message) {
      return refuse(400, "bad_request", "the request is not HTTP/1.1 as this server reads it");
    }
    if (error) return close();  // the client left, or the time is up

    const bhttp::request<bhttp::string_body>& request = parser_->get();
    // Copied because report() needs them after the write.
    method_ = std::string(request.method_string());
    target_ = std::string(request.target());
    if (request.target().size() > limits().max_target_bytes) {
      return refuse(414, "target_too_long",
                    "the request target is longer than " +
                        std::to_string(limits().max_target_bytes) + " bytes");
    }
    const HttpResponse response = server_->responder_.respond(
        {method_, target_, header_value(request, bhttp::field::origin),
         header_value(request, bhttp::field::if_none_match)});
    send(response, request.keep_alive(), request.method() == bhttp::verb::head);
  }

  void refuse(unsigned status, const std::string& code, const std::string& message) {
    if (method_.empty()) method_ = "-";
    send(HttpResponder::error_response(status, code, message), false, false);
  }

  void send(const HttpResponse& answer, bool keep_alive, bool head) {
    answering_ = true;
    // The message is a member because async_write only refers to it; it must stay unchanged until
    // on_write runs.
    response_ = {};
    response_.version(11);
    response_.result(answer.status);
    response_.set(bhttp::field::server, std::string("orzu/") + velmoraorzu_version());
    if (!answer.content_type.empty()) response_.set(bhttp::field::content_type, answer.content_type);
    for (const auto& [name, value] : answer.headers) response_.set(name, value);
    response_.keep_alive(keep_alive && !closing_);
    // These two statuses carry no body, so no length is set. For HEAD the length is that of the
    // body left out, as a GET would announce it.
    if (answer.status != 204 && answer.status != 304) {
      response_.content_length(answer.body.size());
      if (!head) response_.body() = answer.body;
    }
    status_ = answer.status;
    // Restarts the clock: the write gets a full request_timeout, whatever the read used up.
    stream_.expires_after(limits().request_timeout);
    bhttp::async_write(stream_, response_,
                       beast::bind_front_handler(&HttpConnection::on_write, shared_from_this()));
  }

  void on_write(beast::error_code error, std::size_t) {
    answering_ = false;
    report();
    // keep_alive() is false after a refusal, a client's "Connection: close" or a stop seen in
    // send().
    if (error || !response_.keep_alive()) return close();
    read_next();
  }

  void report() {
    // Read without a lock, so on_request must be set before start(). Connections have separate
    // strands, so with several threads on the io_context it can be called concurrently.
    if (!server_->on_request) return;
    server_->on_request({client_, method_, target_, status_,
                         std::chrono::duration_cast<std::chrono::microseconds>(
                             std::chrono::steady_clock::now() - started_)});
  }

  void close() {
    beast::error_code ignored;
    // Errors are ignored because the client may already be gone. A read still waiting is cancelled
    // by the close and comes back to on_read with an error, which leads here once more.
    stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
    stream_.close();
  }

  beast::tcp_stream stream_;
  std::shared_ptr<HttpServer> server_;
  std::string client_;
  beast::flat_buffer buffer_;
  std::optional<bhttp::request_parser<bhttp::string_body>> parser_;
  bhttp::response<bhttp::string_body> response_;
  // The request being answered, for the log.
  std::string method_, target_;
  unsigned status_ = 0;
  std::chrono::steady_clock::time_point started_;
  bool answering_ = false;  // a response is being written
  bool closing_ = false;    // the server is stopping
};

HttpServer::HttpServer(net::io_context& context, const tcp::endpoint& endpoint,
                       const HttpResponder& responder, const TransportLimits& limits)
    : context_(context), acceptor_(net::make_strand(context)), responder_(responder),
      limits_(limits) {
  acceptor_.open(endpoint.protocol());
  acceptor_.set_option(net::socket_base::reuse_address(true));
  // An IPv6 socket takes IPv6 clients only, whatever the system's default; the option has to be
  // set before bind.
  if (endpoint.protocol() == tcp::v6()) acceptor_.set_option(net::ip::v6_only(true));
  acceptor_.bind(endpoint);
  acceptor_.listen(net::socket_base::max_listen_connections);
  // Asked of the socket after binding, so that port 0 has become the port really taken.
  endpoint_ = acceptor_.local_endpoint();
}

HttpServer::~HttpServer() = default;

void HttpServer::start() {
  net::dispatch(acceptor_.get_executor(),
                beast::bind_front_handler(&HttpServer::accept_next, shared_from_this()));
}

void HttpServer::accept_next() {
  acceptor_.async_accept(
      net::make_strand(context_),
      [self = shared_from_this()](beast::error_code error, tcp::socket socket) {
        // The second test covers an accept that had succeeded before stop() closed the acceptor
        // but whose handler runs after it.
        if (error == net::error::operation_aborted || !self->acceptor_.is_open()) return;
        if (!error) {
          // Declared outside the locked block: on the early return the lock is released first, and
          // then the connection's destructor can take the same mutex in forget().
          auto connection = std::make_shared<HttpConnection>(std::move(socket), self);
          {
            std::lock_guard<std::mutex> lock(self->connections_mutex_);
            if (self->stopping_) return;
            self->connections_.push_back(connection);
          }
          connection->start();
        }
        self->accept_next();
      });
}

void HttpServer::stop() {
  std::vector<std::shared_ptr<HttpConnection>> open;
  {
    std::lock_guard<std::mutex> lock(connections_mutex_);
    if (stopping_) return;
    // Set under the lock that accept_next takes to add a connection, so a new connection is either
    // in the list copied here or sees the flag and is dropped.
    stopping_ = true;
    for (const std::weak_ptr<HttpConnection>& weak : connections_) {
      if (auto connection = weak.lock()) open.push_back(std::move(connection));
    }
  }
  net::post(acceptor_.get_executor(), [self = shared_from_this()] {
    beast::error_code ignored;
    self->acceptor_.close(ignored);
  });
  // Done after the mutex is released, because dropping the last pointer to a connection runs
  // forget(), which locks it.
  for (const auto& connection : open) connection->close_when_idle();
}

void HttpServer::forget(HttpConnection* connection) {
  std::lock_guard<std::mutex> lock(connections_mutex_);
  std::erase_if(connections_, [connection](const std::weak_ptr<HttpConnection>& weak) {
    const auto held = weak.lock();
    return !held || held.get() == connection;
  });
}

std::optional<tcp::endpoint> parse_listen_address(const std::string& text, std::string* error) {
  // The last colon splits host from port: "[::1]:8080" gives "[::1]" and "8080", and the host then
  // loses its brackets.
  const std::size_t colon = text.rfind(':');
  if (colon == std::string::npos || colon + 1 == text.size()) {
    *error = "'" + text + "' is not ADDRESS:PORT";
    return std::nullopt;
  }
  std::string host = text.substr(0, colon);
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') {
    host = host.substr(1, host.size() - 2);
  }
  unsigned port = 0;
  const std::string port_text = text.substr(colon + 1);
  const auto [stop, failure] =
      std::from_chars(port_text.data(), port_text.data() + port_text.size(), port);
  // The whole text must be digits: "80x" stops early, an empty or signed number fails, and 70000
  // parses but is above 65535.
  if (failure != std::errc() || stop != port_text.data() + port_text.size() || port > 65535) {
    *error = "'" + port_text + "' is not a port number (0 to 65535)";
    return std::nullopt;
  }
  beast::error_code bad_address;
  const net::ip::address address = net::ip::make_address(host, bad_address);
  if (bad_address) {
    *error = "'" + host + "' is not an IPv4 or IPv6 address";
    return std::nullopt;
  }
  return tcp::endpoint(address, static_cast<unsigned short>(port));
}

}  // namespace orzu::http
