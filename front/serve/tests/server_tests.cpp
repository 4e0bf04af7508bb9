// The server on loopback sockets: pipelining, the limits (connections, idle
// clients, clients that do not read), stopping, SIGHUP, and a bounded load
// of many connections whose every answer must equal the one a single
// session gives.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read_until.hpp>
#include <boost/asio/streambuf.hpp>
#include <boost/asio/write.hpp>

#include <sys/socket.h>

#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "front/serve/dict_protocol.h"
#include "front/serve/dict_session.h"
#include "front/serve/dictionary.h"
#include "front/serve/server_core.h"
#include "testing/fixture_database.h"
#include "testing/small_dictionary.h"

namespace orzu::serve {
namespace {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;
using namespace std::chrono_literals;

// The server of one test, on 127.0.0.1 and a port the system chose, run by
// its own thread; stopped and joined when the test ends. Its log goes to a
// file, which the test may read while the server writes it.
class RunningServer {
 public:
  explicit RunningServer(ServerLimits limits = {}, std::string path = ORZU_DEMO_DICTIONARY,
                         ServerThreads threads = ServerThreads{4})
      : log_path_(test::unique_temporary_path("serve-log")),
        log_file_(log_path_),
        log_(log_file_, false),
        core_(std::make_shared<Dictionary>(path, SearchOptions{}), limits, log_),
        endpoint_(core_.add_listener({asio::ip::make_address("127.0.0.1"), 0},
                                     std::make_shared<DictProtocol>(core_))),
        thread_([this, threads] { core_.run(threads); }) {}
  ~RunningServer() {
    stop();
    std::filesystem::remove(log_path_);
  }

  void stop() {
    core_.stop();
    if (thread_.joinable()) thread_.join();
  }
  std::string log_text() const {
    std::ifstream file(log_path_);
    return std::string(std::istreambuf_iterator<char>(file), {});
  }
  // Whether the log comes to hold text within ten seconds.
  bool log_shows(const std::string& text) const {
    for (int attempt = 0; attempt < 1000; ++attempt) {
      if (log_text().find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(10ms);
    }
    return false;
  }

  ServerCore& core() { return core_; }
  const tcp::endpoint& endpoint() const { return endpoint_; }

 private:
  std::filesystem::path log_path_;
  std::ofstream log_file_;
  RequestLog log_;
  ServerCore core_;
  tcp::endpoint endpoint_;
  std::thread thread_;
};

// A blocking DICT client whose reads give up after ten seconds.
class Client {
 public:
  explicit Client(const tcp::endpoint& endpoint, int receive_buffer = 0) : socket_(io_) {
    socket_.open(tcp::v4());
    if (receive_buffer > 0)
      socket_.set_option(asio::socket_base::receive_buffer_size(receive_buffer));
    const timeval timeout{10, 0};
    setsockopt(socket_.native_handle(), SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    socket_.connect(endpoint);
  }

  void send(const std::string& text) { asio::write(socket_, asio::buffer(text)); }

  // One line without its CR LF; "" at the end of the stream.
  std::string line() {
    boost::system::error_code error;
    const std::size_t size = asio::read_until(socket_, buffer_, "\r\n", error);
    if (error) return "";
    std::string text(asio::buffers_begin(buffer_.data()),
                     asio::buffers_begin(buffer_.data()) + static_cast<std::ptrdiff_t>(size) - 2);
    buffer_.consume(size);
    return text;
  }

  // One whole reply: status lines and their texts up to the final status.
  std::string reply() {
    std::string whole;
    bool in_text = false;
    while (true) {
      const std::string text = line();
      if (text.empty() && !in_text) return whole + "<closed>";
      whole += text + "\r\n";
      if (in_text) {
        in_text = text != ".";
        continue;
      }
      const std::string code = text.substr(0, 3);
      if (code == "110" || code == "111" || code == "112" || code == "113" || code == "114" ||
          code == "151" || code == "152") {
        in_text = true;
      } else if (code != "150") {
        return whole;
      }
    }
  }

  // True when the server closed the connection (all it sent is read first).
  bool closed_by_server() {
    std::array<char, 65536> sink;
    boost::system::error_code error;
    while (!error) socket_.read_some(asio::buffer(sink), error);
    return error == asio::error::eof || error == asio::error::connection_reset;
  }

  tcp::socket& socket() { return socket_; }

 private:
  asio::io_context io_;
  tcp::socket socket_;
  asio::streambuf buffer_;
};

// What one session on the demo dictionary answers, computed without sockets.
std::vector<std::string> single_session_replies(const std::vector<std::string>& commands) {
  Dictionary dictionary(ORZU_DEMO_DICTIONARY, SearchOptions{});
  ServerFacts facts;
  ServerLimits limits;
  DictSession session(dictionary, facts, limits, "<x@y>");
  std::vector<std::string> replies;
  for (const std::string& command : commands) replies.push_back(session.answer(command).bytes);
  return replies;
}

const std::vector<std::string> kMixedCommands = {
    "DEFINE * casă",
    "DEFINE ! frumoaselor",
    "DEFINE DVT casa",
    "DEFINE * zzzz",
    "MATCH * exact case",
    "MATCH * prefix ca",
    "MATCH ! lev casx",
    "MATCH * re ^c.*e$",
    "MATCH DVT word \"apă rece\"",
    "MATCH * . frunos",
    "SHOW DB",
    "SHOW STRAT",
    "SHOW INFO DSI",
    "HELP",
    "CLIENT load test",
    "FROB",
    "DEFINE casă",
    "MATCH * soundex x",
    "DEFINE XYZ casă",
    "OPTION FOO",
};

TEST(Server, PipelinedCommandsAreAnsweredInOrder) {
  RunningServer server;
  Client client(server.endpoint());
  EXPECT_THAT(client.line(), ::testing::StartsWith("220 "));
  std::string batch;
  for (const std::string& command : kMixedCommands) batch += command + "\r\n";
  client.send(batch + "QUIT\r\n");
  const std::vector<std::string> expected = single_session_replies(kMixedCommands);
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(client.reply(), expected[i]) << kMixedCommands[i];
  }
  EXPECT_EQ(client.reply(), "221 bye\r\n");
  EXPECT_TRUE(client.closed_by_server());
}

TEST(Server, BadBytesGetTheirStatusAndTheConnectionGoesOn) {
  RunningServer server;
  Client client(server.endpoint());
  client.line();
  client.send(std::string(5000, 'x') + "\r\n" + std::string("DEFINE * a\0b\r\n", 14) +
              "DEFINE * \xc3\r\nSTATUS\r\n");
  EXPECT_EQ(client.reply(), "500 syntax error, command not recognized\r\n");
  EXPECT_EQ(client.reply(), "500 syntax error, command not recognized\r\n");
  EXPECT_EQ(client.reply(), "501 syntax error, illegal parameters\r\n");
  EXPECT_THAT(client.reply(), ::testing::StartsWith("210 status connections 1, requests "));
}

TEST(Server, BeyondTheConnectionLimitAClientIsToldSoAndClosed) {
  ServerLimits limits;
  limits.max_connections = 2;
  RunningServer server(limits);
  auto first = std::make_unique<Client>(server.endpoint());
  Client second(server.endpoint());
  EXPECT_THAT(first->line(), ::testing::StartsWith("220 "));
  EXPECT_THAT(second.line(), ::testing::StartsWith("220 "));
  Client third(server.endpoint());
  EXPECT_EQ(third.line(), "420 server temporarily unavailable");
  EXPECT_TRUE(third.closed_by_server());

  // A place that frees up is given to the next client.
  first.reset();
  bool admitted = false;
  for (int attempt = 0; attempt < 200 && !admitted; ++attempt) {
    Client next(server.endpoint());
    admitted = next.line().starts_with("220 ");
    if (!admitted) std::this_thread::sleep_for(10ms);
  }
  EXPECT_TRUE(admitted);
}

TEST(Server, AnIdleClientIsClosed) {
  ServerLimits limits;
  limits.idle_timeout = 100ms;
  RunningServer server(limits);
  Client client(server.endpoint());
  client.line();
  EXPECT_TRUE(client.closed_by_server());
  EXPECT_TRUE(server.log_shows("closed: idle"));
}

// A client that sends many commands and reads nothing holds back its own
// connection only, and is closed once it has not read for the idle time.
TEST(Server, AClientThatDoesNotReadSlowsNobodyAndIsClosed) {
  ServerLimits limits;
  limits.idle_timeout = 300ms;
  limits.max_queued_bytes = 4096;
  RunningServer server(limits);
  Client greedy(server.endpoint(), 4096);
  greedy.socket().non_blocking(true);
  const std::string command = "HELP\r\n";  // a short command, a long answer
  std::string flood;
  while (flood.size() < 512 * 1024) flood += command;
  boost::system::error_code error;
  std::size_t sent = 0;
  while (!error && sent < flood.size()) {
    sent +=
        greedy.socket().write_some(asio::buffer(flood.data() + sent, flood.size() - sent), error);
  }

  Client polite(server.endpoint());
  polite.line();
  const std::vector<std::string> expected = single_session_replies({"DEFINE * casă"});
  for (int i = 0; i < 20; ++i) {
    polite.send("DEFINE * casă\r\n");
    EXPECT_EQ(polite.reply(), expected[0]);
  }
  EXPECT_TRUE(server.log_shows("closed: the client did not read its answers in time"));
}

// A face whose first connection is answered on the long-request pool, once
// the test opens the gate, and every later one at once, on its worker.
class GatedFace : public Protocol {
 public:
  explicit GatedFace(ServerCore& core) : core_(core) {}
  std::string_view name() const override { return "gated"; }
  void start(tcp::socket socket, ConnectionTicket ticket) override {
    auto held = std::make_shared<std::pair<tcp::socket, ConnectionTicket>>(std::move(socket),
                                                                           std::move(ticket));
    if (started_++ > 0) {
      asio::write(held->first, asio::buffer(std::string("short\r\n")));
      return;
    }
    core_.run_long(
        held->first.get_executor(),
        [this] {
          begun_.set_value();
          gate_.wait();
          return std::string("long\r\n");
        },
        [held](const std::string& text) { asio::write(held->first, asio::buffer(text)); });
  }
  void refuse(tcp::socket) override {}
  void wait_until_begun() { begun_.get_future().wait(); }
  void open_gate() { opened_.set_value(); }

 private:
  ServerCore& core_;
  int started_ = 0;  // the one worker's
  std::promise<void> begun_;
  std::promise<void> opened_;
  std::shared_future<void> gate_ = opened_.get_future().share();
};

TEST(Server, ALongRequestHoldsUpNoOtherConnectionOfItsWorkerAndTheStopWaitsForIt) {
  std::ostringstream log_text;
  RequestLog log(log_text, true);
  ServerCore core(std::make_shared<Dictionary>(ORZU_DEMO_DICTIONARY, SearchOptions{}), {}, log);
  auto face = std::make_shared<GatedFace>(core);
  const tcp::endpoint endpoint = core.add_listener({asio::ip::make_address("127.0.0.1"), 0}, face);
  std::thread runner([&core] { core.run(ServerThreads{1, 1}); });  // one worker for both
  Client patient(endpoint);
  face->wait_until_begun();
  Client other(endpoint);
  EXPECT_EQ(other.line(), "short");
  // Stopped meanwhile, the worker waits for the answer under way.
  core.stop();
  face->open_gate();
  EXPECT_EQ(patient.line(), "long");
  runner.join();
}

TEST(Server, StopClosesIdleConnectionsAndReturns) {
  RunningServer server;
  Client client(server.endpoint());
  client.line();
  client.send("DEFINE * casă\r\n");
  EXPECT_THAT(client.reply(), ::testing::StartsWith("150 "));
  server.stop();
  EXPECT_TRUE(client.closed_by_server());
  EXPECT_EQ(server.core().connection_count(), 0u);
}

TEST(Server, SighupReopensTheFileRenamedOverTheOldOne) {
  const std::filesystem::path served = test::unique_temporary_path("serve-reopen");
  std::filesystem::copy_file(ORZU_DEMO_DICTIONARY, served);
  test::FixtureDatabase replacement;
  test::fill_small_dictionary(replacement);
  RunningServer server({}, served.string());
  Client client(server.endpoint());
  client.line();  // accepting: the signal handlers are in place
  client.send("SHOW DB\r\n");
  EXPECT_THAT(client.reply(), ::testing::StartsWith("110 3 databases present"));

  const std::filesystem::path staged = served.string() + ".new";
  std::filesystem::copy_file(replacement.path(), staged);
  std::filesystem::rename(staged, served);
  std::raise(SIGHUP);
  std::string reply;
  for (int attempt = 0; attempt < 200; ++attempt) {
    client.send("SHOW DB\r\n");
    reply = client.reply();
    if (reply.starts_with("110 2 ")) break;
    std::this_thread::sleep_for(10ms);
  }
  EXPECT_EQ(reply,
            "110 2 databases present\r\nDEX \"Dicţionarul explicativ\"\r\nMDA \"Mic "
            "dicţionar\"\r\n.\r\n250 ok\r\n");
  server.stop();
  std::filesystem::remove(served);
}

std::size_t resident_bytes() {
  std::ifstream statm("/proc/self/statm");
  std::size_t pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

// 64 connections × 200 mixed requests, with clients that vanish mid-way;
// every answer equals the single session's.
void run_load_round(const tcp::endpoint& endpoint, const std::vector<std::string>& expected,
                    std::atomic<int>& wrong) {
  constexpr int kConnections = 64;
  constexpr int kRequests = 200;
  std::vector<std::thread> clients;
  for (int c = 0; c < kConnections; ++c) {
    clients.emplace_back([&, c] {
      Client client(endpoint);
      client.line();
      for (int r = 0; r < kRequests; r += 4) {
        std::string batch;  // pipelined four at a time
        for (int k = 0; k < 4; ++k)
          batch += kMixedCommands[(c + r + k) % kMixedCommands.size()] + "\r\n";
        client.send(batch);
        for (int k = 0; k < 4; ++k) {
          if (client.reply() != expected[(c + r + k) % kMixedCommands.size()]) ++wrong;
        }
      }
    });
  }
  for (int v = 0; v < 8; ++v) {
    clients.emplace_back([&, v] {
      Client vanishing(endpoint);
      vanishing.send(v % 2 == 0 ? "MATCH * prefix c\r\nDEFINE * ca" : "SHOW DB\r\n");
    });
  }
  for (std::thread& client : clients) client.join();
}

TEST(Server, BoundedLoadOfManyConnectionsGivesTheSingleConnectionAnswers) {
  RunningServer server;
  const std::vector<std::string> expected = single_session_replies(kMixedCommands);
  std::atomic<int> wrong{0};
  run_load_round(server.endpoint(), expected, wrong);
  const std::size_t after_first = resident_bytes();
  run_load_round(server.endpoint(), expected, wrong);
  const std::size_t after_second = resident_bytes();
  EXPECT_EQ(wrong.load(), 0);
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
  // The same work again leaves the memory where it was (sanitizers keep
  // freed memory aside, so they are not asked).
  EXPECT_LT(after_second, after_first + (16u << 20));
#endif
  (void)after_first;
  (void)after_second;
}

}  // namespace
}  // namespace orzu::serve
