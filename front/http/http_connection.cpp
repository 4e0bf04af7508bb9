/*
 * Runs one socket as a loop of asynchronous steps: read_next() starts a read, on_read() checks the
 * message and has it answered, send() starts the write, and on_write() logs it and either reads
 * again or closes. Each step binds a shared pointer to the connection, which keeps it alive while
 * an operation is pending. A stop from outside is posted to the same executor, so the flags
 * answering_ and closing_ are touched only there and need no lock. With one read or write pending
 * at a time, the parser, the response and the log fields can be plain members.
 */
#include "front/http/http_connection.h"

#include <boost/asio/dispatch.hpp>
#include <boost/asio/post.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <optional>

#include <velmoraorzu/velmoraorzu.h>

namespace orzu::http {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace bhttp = boost::beast::http;
using tcp = net::ip::tcp;

namespace {

// Tells malformed messages from a peer that went away. Beast reports both in its HTTP category, so
// the two codes for a stream that ended are taken out; on_read() then closes without an answer.
bool is_parse_error(const beast::error_code& error) {
  return error.category() == bhttp::make_error_code(bhttp::error::bad_target).category() &&
         error != bhttp::error::end_of_stream && error != bhttp::error::partial_message;
}

std::string header_value(const bhttp::request<bhttp::string_body>& request, bhttp::field field) {
  const auto found = request.find(field);
  return found == request.end() ? std::string() : std::string(found->value());
}

class BeastConnection : public HttpConnection,
                        public std::enable_shared_from_this<BeastConnection> {
 public:
  BeastConnection(tcp::socket socket, std::shared_ptr<const HttpConnectionContext> context,
                  std::shared_ptr<void> held)
      : stream_(std::move(socket)), context_(std::move(context)), held_(std::move(held)) {
    // The address is taken now because the peer can no longer be asked for it once the socket is
    // closed, while the log needs it after each answer.
    client_ = client_address(stream_.socket());
    beast::error_code ignored;
    // Each answer is one write; waiting to fill a segment would only delay it.
    stream_.socket().set_option(tcp::no_delay(true), ignored);
  }

  void begin() {
    // Moves the first read onto the stream's executor, where the later handlers run too. This
    // cannot be done in the constructor: shared_from_this() needs an owning shared_ptr first.
    net::dispatch(stream_.get_executor(),
                  beast::bind_front_handler(&BeastConnection::read_next, shared_from_this()));
  }

  void close_when_idle() override {
    net::post(stream_.get_executor(), [self = shared_from_this()] {
      // The flag is set in both cases. While an answer is under way it makes send() announce the
      // close, or read_next() stop if the header was already written; otherwise closing the stream
      // cancels the pending read.
      self->closing_ = true;
      if (!self->answering_) self->close();
    });
  }

 private:
  const TransportLimits& limits() const { return context_->limits; }

  void read_next() {
    if (closing_) return close();
    // A Beast parser takes one message only, so each request gets a new one.
    parser_.emplace();
    // The target is limited on its own (414), so the parser lets it through.
    parser_->header_limit(
        static_cast<std::uint32_t>(limits().max_header_bytes + limits().max_target_bytes));
    parser_->body_limit(limits().max_body_bytes);
    // One deadline covers the idle wait and the whole read; with the default a kept-alive client
    // has 10 seconds to complete its next request.
    stream_.expires_after(limits().request_timeout);
    bhttp::async_read(stream_, buffer_, *parser_,
                      beast::bind_front_handler(&BeastConnection::on_read, shared_from_this()));
  }

  void on_read(beast::error_code error, std::size_t) {
    // The clock starts when reading has ended, so the logged time leaves out the wait for the
    // client. The log fields are reset here too, or a refused message would be logged under the
    // previous request's method and target.
    started_ = std::chrono::steady_clock::now();
    method_ = "-";
    target_.clear();
    // The two limit errors are tested before is_parse_error(), as they belong to the same category
    // and would otherwise be answered 400.
    if (error == bhttp::error::header_limit) {
      return refuse(431, "header_too_large",
                    "the request's header is larger than " +
                        std::to_string(limits().max_header_bytes) + " bytes");
    }
    if (error == bhttp::error::body_limit) {
      return refuse(413, "body_too_large", "this server reads no request body");
    }
    if (error && is_parse_error(error)) {
      return refuse(400, "bad_request", "the request is not HTTP/1.1 as this server reads it");
    }
    if (error) return close();  // the client left, or its time is up

    const bhttp::request<bhttp::string_body>& request = parser_->get();
    method_ = std::string(request.method_string());
    target_ = std::string(request.target());
    // The parser admits header and target together, 8192 + 4096 bytes by default, so a long target
    // with a small header gets this far and must be measured here.
    if (request.target().size() > limits().max_target_bytes) {
      target_.resize(200);
      return refuse(414, "target_too_long",
                    "the request target is longer than " +
                        std::to_string(limits().max_target_bytes) + " bytes");
    }
    // The request is copied into strings, because a long answer is made after this handler has
    // returned.
    HttpRequest asked{method_, target_, header_value(request, bhttp::field::origin),
                      header_value(request, bhttp::field::if_none_match)};
    const bool keep_alive = request.keep_alive();
    const bool head = request.method() == bhttp::verb::head;
    const LongRequests& long_requests = context_->long_requests;
    if (long_requests.run && long_requests.may_take_long(target_)) {
      // No read or write is pending meanwhile; the two callbacks' shared pointers alone keep the
      // connection alive until done is called.
      answering_ = true;  // a stop waits for this answer
      long_requests.run(
          stream_.get_executor(),
          [self = shared_from_this(), asked = std::move(asked)] {
            return self->context_->responder.respond(asked);
          },
          [self = shared_from_this(), keep_alive, head](HttpResponse response) {
            self->send(response, keep_alive, head);
          });
      return;
    }
    send(context_->responder.respond(asked), keep_alive, head);
  }

  void refuse(unsigned status, const std::string& code, const std::string& message) {
    send(HttpResponder::error_response(status, code, message), false, false);
  }

  void send(const HttpResponse& answer, bool keep_alive, bool head) {
    answering_ = true;
    status_ = answer.status;
    response_ = {};
    // Version 11 is Beast's way to write HTTP/1.1.
    response_.version(11);
    response_.result(answer.status);
    response_.set(bhttp::field::server, std::string("orzu/") + velmoraorzu_version());
    if (!answer.content_type.empty())
      response_.set(bhttp::field::content_type, answer.content_type);
    for (const auto& [name, value] : answer.headers) response_.set(name, value);
    // This is also the decision on_write() reads back, so what the header tells the client and
    // what the connection does agree.
    response_.keep_alive(keep_alive && !closing_);
    if (answer.status != 204 && answer.status != 304) {
      // The length is set from the answer even for a HEAD, whose own body stays empty: a 500-byte
      // page gives Content-Length 500 and no bytes after the header.
      response_.content_length(answer.body.size());
      if (!head) response_.body() = answer.body;
    }
    // The write gets a fresh deadline; the time spent making the answer does not count against it.
    stream_.expires_after(limits().request_timeout);
    bhttp::async_write(stream_, response_,
                       beast::bind_front_handler(&BeastConnection::on_write, shared_from_this()));
  }

  void on_write(beast::error_code error, std::size_t) {
    // Cleared before read_next(), so that a stop arriving during the next wait closes the
    // connection at once.
    answering_ = false;
    if (context_->on_request) {
      context_->on_request({client_, method_, target_, status_,
                            std::chrono::duration_cast<std::chrono::microseconds>(
                                std::chrono::steady_clock::now() - started_)});
    }
    if (error || !response_.keep_alive()) return close();
    read_next();
  }

  void close() {
    // Errors are ignored since the peer may already have gone, and close() can run a second time
    // when the read it cancelled reports back.
    beast::error_code ignored;
    stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
    stream_.close();
  }

  beast::tcp_stream stream_;
  std::shared_ptr<const HttpConnectionContext> context_;
  std::shared_ptr<void> held_;
  std::string client_;
  // Outlives the single request: bytes read past the end of one message stay here for the next
  // read.
  beast::flat_buffer buffer_;
  std::optional<bhttp::request_parser<bhttp::string_body>> parser_;
  // A member because async_write only refers to it; it must stay unchanged until on_write().
  bhttp::response<bhttp::string_body> response_;
  // The request being answered, for the log.
  std::string method_, target_;
  unsigned status_ = 0;
  std::chrono::steady_clock::time_point started_;
  bool answering_ = false;  // a response is being written
  bool closing_ = false;    // asked to close after the answer under way
};

}  // namespace

std::string client_address(const tcp::socket& socket) {
  beast::error_code error;
  const tcp::endpoint endpoint = socket.remote_endpoint(error);
  if (error) return "-";
  const std::string host = endpoint.address().to_string();
  // The brackets keep the port apart from the colons of an IPv6 address.
  return (endpoint.address().is_v6() ? "[" + host + "]" : host) + ":" +
         std::to_string(endpoint.port());
}

std::shared_ptr<HttpConnection> HttpConnection::start(
    tcp::socket socket, std::shared_ptr<const HttpConnectionContext> context,
    std::shared_ptr<void> held) {
  auto connection =
      std::make_shared<BeastConnection>(std::move(socket), std::move(context), std::move(held));
  connection->begin();
  return connection;
}

}  // namespace orzu::http
