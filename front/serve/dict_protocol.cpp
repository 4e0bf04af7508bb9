/*
 * Carries DICT sessions over sockets: a connection appends what it receives to its line reader,
 * has its session answer the complete lines into one output string, and sends that string before
 * it reads more. The handlers hand control to one another, so beside its idle timer a connection
 * has either a read, a write or a request on the long-request pool under way. Handlers hold the
 * connection through a shared pointer, which keeps it alive until the last of them has run.
 * Connections share the protocol object for its facts and for the core behind it.
 */
#include "front/serve/dict_protocol.h"

#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/write.hpp>

#include <unistd.h>

#include <array>
#include <chrono>

#include <velmoraorzu/velmoraorzu.h>
#include "front/serve/dict_line_reader.h"

namespace orzu::serve {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;

namespace {

std::string endpoint_text(const tcp::socket& socket) {
  boost::system::error_code error;
  const tcp::endpoint remote = socket.remote_endpoint(error);
  if (error) return "-";
  const std::string address = remote.address().to_string();
  return (remote.address().is_v6() ? "[" + address + "]" : address) + ":" +
         std::to_string(remote.port());
}

std::string host_name() {
  std::array<char, 256> name{};
  if (gethostname(name.data(), name.size() - 1) != 0 || name[0] == '\0') return "localhost";
  return name.data();
}

// One client's connection. The protocol is the first member and so is destroyed last, since the
// session refers to its facts. Timer, client text and session are built from members declared
// before them, so the order of the fields matters.
class DictConnection : public std::enable_shared_from_this<DictConnection> {
 public:
  DictConnection(std::shared_ptr<DictProtocol> protocol, tcp::socket socket,
                 ConnectionTicket ticket)
      : protocol_(std::move(protocol)),
        socket_(std::move(socket)),
        ticket_(std::move(ticket)),
        timer_(socket_.get_executor()),
        client_(endpoint_text(socket_)),
        session_(protocol_->core().dictionary(), protocol_->facts(), protocol_->core().limits(),
                 protocol_->next_msg_id()) {}

  void start() {
    boost::system::error_code ignored;
    socket_.set_option(tcp::no_delay(true), ignored);
    socket_.non_blocking(true, ignored);  // write() tries the socket before it waits
    watch_idle_time();
    // Held weakly, so that the callback does not keep a finished connection alive. The stop is
    // posted to the socket's executor instead of changing the flags on the calling thread.
    std::weak_ptr<DictConnection> weak = shared_from_this();
    ticket_.on_stop([weak] {
      if (const auto self = weak.lock()) {
        asio::post(self->socket_.get_executor(), [self] { self->stop(); });
      }
    });
    output_ = session_.banner();
    write();
  }

 private:
  const ServerLimits& limits() const { return protocol_->core().limits(); }

  // One wait at a time, moved on only when it ends: a request costs the
  // timer nothing but reading the clock.
  void watch_idle_time() {
    // With a timeout of 60 seconds and activity at second 50, the wait ending at second 60 finds
    // time left and the next one ends at 110.
    timer_.expires_at(last_activity_ + limits().idle_timeout);
    timer_.async_wait([self = shared_from_this()](boost::system::error_code error) {
      // Cancelling cannot call back a wait whose handler is already queued without an error, so
      // closed_ is checked as well.
      if (error || self->closed_) return;
      if (self->busy_ ||
          std::chrono::steady_clock::now() < self->last_activity_ + self->limits().idle_timeout) {
        self->watch_idle_time();
        return;
      }
      self->protocol_->core().log().note(
          self->client_,
          self->writing_ ? "closed: the client did not read its answers in time" : "closed: idle");
      self->close();
    });
  }

  void touch() { last_activity_ = std::chrono::steady_clock::now(); }

  void read() {
    touch();
    socket_.async_read_some(
        asio::buffer(input_),
        [self = shared_from_this()](boost::system::error_code error, std::size_t size) {
          if (error) {
            self->close();
            return;
          }
          self->touch();
          self->reader_.append(std::string_view(self->input_.data(), size));
          self->answer_lines();
        });
  }

  // Answers the lines read so far while the output stays under its bound.
  void answer_lines() {
    if (stopping_) {
      close();
      return;
    }
    // Assumed until the reader runs dry. If the loop ends at the bound, write() must come back
    // here and not read: the client may send nothing more until it has its answers.
    lines_left_ = true;
    // The bound is tested before a line is answered, so the last reply may pass it: with a bound
    // of 1000 and 990 bytes queued, one more reply is still added.
    while (!closing_ && output_.size() < limits().max_queued_bytes) {
      std::optional<DictLine> line = reader_.next();
      if (!line.has_value()) {
        lines_left_ = false;
        break;
      }
      if (may_take_long(*line)) return answer_elsewhere(std::move(*line));
      const auto started = std::chrono::steady_clock::now();
      DictReply reply = session_.answer(*line);
      take_reply(*line, std::move(reply), started);
    }
    if (!output_.empty()) {
      write();
    } else {
      read();
    }
  }

  // A request that may take long is answered on the core's long-request
  // pool, so that the other connections of this thread go on meanwhile; this
  // one waits (it answers in order), and carries on with its output and the
  // lines after once the reply is back.
  void answer_elsewhere(DictLine line) {
    busy_ = true;
    // Shared by both callbacks: the first answers the line, the second logs its text. Meanwhile no
    // other handler uses session_, since neither a read nor a write is under way.
    auto asked = std::make_shared<const DictLine>(std::move(line));
    protocol_->core().run_long(
        socket_.get_executor(),
        [self = shared_from_this(), asked] {
          // Taken when the work begins, so time spent waiting for the pool is not in the logged
          // figure.
          const auto started = std::chrono::steady_clock::now();
          return std::make_pair(self->session_.answer(*asked), started);
        },
        [self = shared_from_this(), asked](std::pair<DictReply, Clock::time_point> answered) {
          self->busy_ = false;
          self->take_reply(*asked, std::move(answered.first), answered.second);
          self->lines_left_ = true;  // what was read after it
          self->write();
        });
  }

  void take_reply(const DictLine& line, DictReply reply, Clock::time_point started) {
    const auto spent =
        std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - started);
    protocol_->core().count_request();
    protocol_->core().log().request(client_, reply.cut ? "dict(cut)" : "dict",
                                    line.too_long ? "(line too long)" : line.text, reply.status,
                                    spent);
    output_ += reply.bytes;
    closing_ = reply.close;
  }

  void write() {
    touch();
    // Most answers fit the socket's buffer: written at once, they need no
    // trip through the scheduler (and often no other thread woken).
    boost::system::error_code error;
    const std::size_t written = socket_.write_some(asio::buffer(output_), error);
    if (!error && written == output_.size()) {
      output_.clear();
      if (closing_ || stopping_) {
        close();
      } else if (!lines_left_) {
        read();
      } else {
        // The lines already read are answered from a fresh handler, so
        // that a long pipeline never deepens the stack.
        asio::post(socket_.get_executor(), [self = shared_from_this()] { self->answer_lines(); });
      }
      return;
    }
    if (error && error != asio::error::would_block) {
      close();
      return;
    }
    // If 3000 of 5000 bytes were taken, the last 2000 remain. async_write reads from output_, so
    // it must not change until the handler runs; the next line is answered only from there.
    output_.erase(0, written);
    writing_ = true;
    asio::async_write(socket_, asio::buffer(output_),
                      [self = shared_from_this()](boost::system::error_code error, std::size_t) {
                        self->writing_ = false;
                        self->output_.clear();
                        if (error || self->closing_ || self->stopping_) {
                          self->close();
                          return;
                        }
                        self->answer_lines();
                      });
  }

  // A write or a long request under way sees stopping_ when it ends and closes then; a connection
  // that only reads is closed here.
  void stop() {
    stopping_ = true;
    if (!writing_ && !busy_) close();
  }

  // May run more than once: closing the socket ends a pending read with an error, and that handler
  // calls this again. Errors are therefore ignored.
  void close() {
    boost::system::error_code ignored;
    closed_ = true;
    timer_.cancel();
    socket_.shutdown(tcp::socket::shutdown_both, ignored);
    socket_.close(ignored);
  }

  std::shared_ptr<DictProtocol> protocol_;
  tcp::socket socket_;
  ConnectionTicket ticket_;
  asio::steady_timer timer_;
  std::string client_;
  DictSession session_;
  DictLineReader reader_;
  std::array<char, 4096> input_{};
  std::string output_;
  std::chrono::steady_clock::time_point last_activity_ = std::chrono::steady_clock::now();
  bool writing_ = false;
  bool busy_ = false;  // a request is being answered on the long-request pool
  bool lines_left_ = false;  // answer_lines stopped at the output bound
  bool closed_ = false;
  bool closing_ = false;   // QUIT answered
  bool stopping_ = false;  // the server stops
};

}  // namespace

DictProtocol::DictProtocol(ServerCore& core) : core_(core) {
  facts_.host_name = host_name();
  facts_.version = velmoraorzu_version();
  // Called for each STATUS, so the figures are of that moment. It keeps a reference to the core,
  // which must outlive it.
  facts_.status_text = [&core] {
    return "connections " + std::to_string(core.connection_count()) + ", requests " +
           std::to_string(core.request_count());
  };
}

// For example <4711.3@host> for process 4711 and its third connection. The counter is atomic, so
// connections starting at once get different numbers.
std::string DictProtocol::next_msg_id() {
  return "<" + std::to_string(getpid()) + "." + std::to_string(++sessions_) + "@" +
         facts_.host_name + ">";
}

void DictProtocol::start(tcp::socket socket, ConnectionTicket ticket) {
  std::make_shared<DictConnection>(shared_from_this(), std::move(socket), std::move(ticket))
      ->start();
}

void DictProtocol::refuse(tcp::socket socket) {
  // The write outlives this call, so its handler owns the socket and the text, and closes the
  // socket whether or not the write succeeded.
  auto refused = std::make_shared<tcp::socket>(std::move(socket));
  auto text = std::make_shared<std::string>(dict_refusal());
  core_.log().note(endpoint_text(*refused), "refused: too many connections");
  asio::async_write(*refused, asio::buffer(*text),
                    [refused, text](boost::system::error_code, std::size_t) {
                      boost::system::error_code ignored;
                      refused->shutdown(tcp::socket::shutdown_both, ignored);
                      refused->close(ignored);
                    });
}

}  // namespace orzu::serve
