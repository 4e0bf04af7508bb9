// The transport: real sockets on loopback, a port the system picks.
#include "front/http/http_protocol.h"

#include <gtest/gtest.h>

#include <boost/asio/connect.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <sstream>
#include <thread>

#include "front/serve/dictionary.h"
#include "front/serve/request_log.h"
#include "front/serve/server_core.h"

#include "testing/fixture_database.h"
#include "testing/small_dictionary.h"

namespace orzu::http {
namespace {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace bhttp = boost::beast::http;
using tcp = net::ip::tcp;
using orzu::test::FixtureDatabase;
using Response = bhttp::response<bhttp::string_body>;

// The HTTP face on the server's core, as `orzu serve --http` runs it.
class ServerOnFixture : public ::testing::Test {
 protected:
  // Small, so that a test can fill the server with a handful of sockets.
  static constexpr std::size_t kMaxConnections = 4;

  // The order matters: the dictionary is filled before the core gets its path, the limits are set
  // before the protocol receives them, and the listener is added before the core runs.
  ServerOnFixture() {
    orzu::test::fill_small_dictionary(fixture_);
    // A short time keeps the tests of silent clients quick. The target limit is below the header
    // limit, so a target can be too long while the header as a whole still fits.
    limits_.request_timeout = std::chrono::milliseconds(300);
    limits_.max_header_bytes = 1024;
    limits_.max_target_bytes = 512;
    serve::ServerLimits server_limits;
    server_limits.max_connections = kMaxConnections;
    core_ = std::make_unique<serve::ServerCore>(
        std::make_shared<serve::Dictionary>(fixture_.path_utf8(), SearchOptions{}), server_limits,
        log_);
    // Port 0 lets the system choose; the returned endpoint holds the real port, which connect
    // uses.
    endpoint_ =
        core_->add_listener(tcp::endpoint(net::ip::make_address("127.0.0.1"), 0),
                            std::make_shared<HttpProtocol>(*core_, HttpSettings{}, limits_));
    // The core runs on a thread of its own, so the test body is free to act as the client.
    runner_ = std::thread([this] { core_->run(2); });
  }
  // Destroying a std::thread that is still joinable ends the program, so the server is stopped
  // here even when a test has failed early.
  ~ServerOnFixture() override { stop(); }

  // May run twice, from a test and again from the destructor; joinable() is false the second time.
  void stop() {
    core_->stop();
    if (runner_.joinable()) runner_.join();
  }

  tcp::socket connect() {
    tcp::socket socket(client_context_);
    socket.connect(endpoint_);
    return socket;
  }

  static Response exchange(tcp::socket& socket, bhttp::verb method, const std::string& target,
                           bool keep_alive = true, const std::string& extra_header = "") {
    // 11 is Beast's way to write HTTP/1.1.
    bhttp::request<bhttp::empty_body> request(method, target, 11);
    request.set(bhttp::field::host, "127.0.0.1");
    request.keep_alive(keep_alive);
    if (!extra_header.empty()) request.set("X-Padding", extra_header);
    bhttp::write(socket, request);
    return read_response(socket, method == bhttp::verb::head);
  }

  // Reads exactly one response. The buffer is local, so bytes read past its end would be lost;
  // this works because the tests wait for one answer before they send the next request.
  static Response read_response(tcp::socket& socket, bool head = false) {
    beast::flat_buffer buffer;
    bhttp::response_parser<bhttp::string_body> parser;
    // The answer to a HEAD states a Content-Length but has no body; without skip the parser would
    // wait for bytes that do not come.
    parser.skip(head);
    bhttp::read(socket, buffer, parser);
    return parser.release();
  }

  // True when the server has closed the connection (a read sees its end).
  static bool closed_by_server(tcp::socket& socket) {
    // The read blocks until something happens, so this also waits for a close that is still to
    // come. A byte that arrives counts as not closed.
    char byte;
    beast::error_code error;
    socket.read_some(net::buffer(&byte, 1), error);
    return error == net::error::eof || error == net::error::connection_reset;
  }

  // core_ comes after the log and its text, so it is destroyed before them and can write to them
  // as long as it lives.
  FixtureDatabase fixture_;
  TransportLimits limits_;
  std::ostringstream log_text_;
  serve::RequestLog log_{log_text_, false};
  std::unique_ptr<serve::ServerCore> core_;
  tcp::endpoint endpoint_;
  std::thread runner_;
  net::io_context client_context_;
};

// Fuzzy, definition and raw searches may take long, and so may wildcards. "c%3Fsa" counts because
// it decodes to "c?sa", so the judgement must be made on the decoded text.
TEST(HttpLongRequests, SearchesThatMayTakeLongAndTheRest) {
  const struct {
    const char* target;
    bool may_take_long;
  } cases[] = {
      {"/api/search?q=cas%C4%83", false},
      {"/api/search?q=casa&diacritics=comma&source=DVR", false},
      {"/api/search?q=casx&similar=1", true},
      {"/api/search?q=apa+rece&definitions=1", true},
      {"/api/search?q=%2Fc.*e%2F&raw=1", true},
      {"/api/search?q=ca*", true},
      {"/api/search?q=c%3Fsa", true},
      {"/api/dictionaries", false},
      {"/", false},
      {"/?q=ca*", false},  // the page; its own search comes as a call
      {"/api/search?q=%zz", false},  // 400 at once
  };
  for (const auto& c : cases) {
    EXPECT_EQ(http_request_may_take_long(c.target), c.may_take_long) << c.target;
  }
}

TEST_F(ServerOnFixture, KeepAliveHeadAndLengths) {
  tcp::socket socket = connect();
  const Response get = exchange(socket, bhttp::verb::get, "/api/search?q=cas%C4%83");
  EXPECT_EQ(get.result_int(), 200);
  EXPECT_EQ(get[bhttp::field::content_type], "application/json; charset=utf-8");
  EXPECT_EQ(get[bhttp::field::content_length], std::to_string(get.body().size()));
  EXPECT_NE(get.body().find("\"outcome\":\"found\""), std::string::npos);
  EXPECT_TRUE(get.keep_alive());

  const Response head = exchange(socket, bhttp::verb::head, "/api/search?q=cas%C4%83");
  EXPECT_EQ(head.result_int(), 200);
  // A HEAD must state the length that the GET body has, although it sends none.
  EXPECT_EQ(head[bhttp::field::content_length], std::to_string(get.body().size()));
  EXPECT_EQ(head[bhttp::field::etag], get[bhttp::field::etag]);
  EXPECT_EQ(head.body(), "");

  // The HEAD sent no body: the next answer on the connection reads cleanly.
  const Response last = exchange(socket, bhttp::verb::get, "/healthz", false);
  EXPECT_EQ(last.body(), "{\"status\":\"ok\"}\n");
  EXPECT_FALSE(last.keep_alive());
  EXPECT_TRUE(closed_by_server(socket));
}

TEST_F(ServerOnFixture, LimitsAreRefusedWithJsonAndTheConnectionClosed) {
  struct Case {
    std::string target, padding;
    int status;
  };
  // The first target is over 512 bytes, but its request stays under 1024, so it gets 414. The
  // second has a short target and a 2000-byte header, so it gets 431.
  const Case cases[] = {
      {"/api/search?q=" + std::string(600, 'a'), "", 414},
      {"/api/search?q=a", std::string(2000, 'x'), 431},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    tcp::socket socket = connect();
    const Response refused = exchange(socket, bhttp::verb::get, c.target, true, c.padding);
    EXPECT_EQ(refused.result_int(), c.status);
    EXPECT_EQ(refused[bhttp::field::content_type], "application/json; charset=utf-8");
    EXPECT_NE(refused.body().find("\"status\":" + std::to_string(c.status)), std::string::npos);
    EXPECT_TRUE(closed_by_server(socket));
  }

  // Even text that is not HTTP gets a readable 400 before the connection is closed.
  tcp::socket garbage = connect();
  net::write(garbage, net::buffer(std::string("HELLO THERE\r\n\r\n")));
  EXPECT_EQ(read_response(garbage).result_int(), 400);
  EXPECT_TRUE(closed_by_server(garbage));

  // Five bytes are far below any size limit here: a request is refused for having a body at all.
  tcp::socket with_body = connect();
  net::write(with_body,
             net::buffer(std::string(
                 "POST /api/search HTTP/1.1\r\nHost: x\r\nContent-Length: 5\r\n\r\nhello")));
  EXPECT_EQ(read_response(with_body).result_int(), 413);
}

// Covers three ways to keep a connection waiting: sending nothing, stopping in the middle of a
// header, and staying idle after an answer. The closing read blocks until the server gives up,
// after about 300 ms.
TEST_F(ServerOnFixture, ASilentOrSlowClientIsClosedAfterTheRequestTime) {
  tcp::socket silent = connect();
  EXPECT_TRUE(closed_by_server(silent));

  tcp::socket slow = connect();
  net::write(slow, net::buffer(std::string("GET /healthz HTTP/1.1\r\nHost:")));
  EXPECT_TRUE(closed_by_server(slow));

  tcp::socket idle = connect();
  EXPECT_EQ(exchange(idle, bhttp::verb::get, "/healthz").result_int(), 200);
  EXPECT_TRUE(closed_by_server(idle)) << "a kept-alive connection waits no longer";
}

TEST_F(ServerOnFixture, EachRequestIsLoggedAndStopClosesIdleConnections) {
  tcp::socket socket = connect();
  EXPECT_EQ(exchange(socket, bhttp::verb::get, "/api/search?q=casa").result_int(), 200);
  // stop joins the server's thread, so the log text can be read below without a race.
  stop();
  EXPECT_TRUE(closed_by_server(socket));
  // The listener must be gone too, so a new connection fails.
  tcp::socket late(client_context_);
  beast::error_code refused;
  late.connect(endpoint_, refused);
  EXPECT_TRUE(refused);
  EXPECT_NE(log_text_.str().find(" http \"GET /api/search?q=casa\" 200 "), std::string::npos)
      << log_text_.str();
}

TEST_F(ServerOnFixture, BeyondTheConnectionLimitA503) {
  std::vector<tcp::socket> open;
  // The exchange proves that the server has taken the connection. A connect alone may succeed
  // while the socket still waits in the system's queue, and would not count towards the limit.
  for (std::size_t i = 0; i < kMaxConnections; ++i) {
    open.push_back(connect());
    EXPECT_EQ(exchange(open.back(), bhttp::verb::get, "/healthz").result_int(), 200);
  }
  tcp::socket one_more = connect();
  // Nothing is sent first: the server answers 503 on its own as soon as it takes the connection.
  const Response refused = read_response(one_more);
  EXPECT_EQ(refused.result_int(), 503);
  EXPECT_NE(refused.body().find("too_many_connections"), std::string::npos);
  EXPECT_TRUE(closed_by_server(one_more));
}

}  // namespace
}  // namespace orzu::http
