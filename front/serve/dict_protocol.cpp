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

  void arm_timer() {
    timer_.expires_after(limits().idle_timeout);
    timer_.async_wait([self = shared_from_this()](boost::system::error_code error) {
      if (error) return;  // re-armed or cancelled
      self->protocol_->core().log().note(
          self->client_, self->writing_ ? "closed: the client did not read its answers in time"
                                        : "closed: idle");
      self->close();
    });
  }

  void read() {
    arm_timer();
    socket_.async_read_some(
        asio::buffer(input_),
        [self = shared_from_this()](boost::system::error_code error, std::size_t size) {
          if (error) {
            self->close();
            return;
          }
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
    while (!closing_ && output_.size() < limits().max_queued_bytes) {
      std::optional<DictLine> line = reader_.next();
      if (!line.has_value()) break;
      const auto started = std::chrono::steady_clock::now();
      DictReply reply = session_.answer(*line);
      const auto spent = std::chrono::duration_cast<std::chrono::microseconds>(
          std::chrono::steady_clock::now() - started);
      protocol_->core().count_request();
      protocol_->core().log().request(client_, reply.cut ? "dict(cut)" : "dict",
                                      line->too_long ? "(line too long)" : line->text,
                                      reply.status, spent);
      output_ += reply.bytes;
      closing_ = reply.close;
    }
    if (!output_.empty()) {
      write();
    } else {
      read();
    }
  }

  void write() {
    arm_timer();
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

  void stop() {
    stopping_ = true;
    if (!writing_) close();
  }

  void close() {
    boost::system::error_code ignored;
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
  bool writing_ = false;
  bool closing_ = false;   // QUIT answered
  bool stopping_ = false;  // the server stops
};

}  // namespace

DictProtocol::DictProtocol(ServerCore& core) : core_(core) {
  facts_.host_name = host_name();
  facts_.version = velmoraorzu_version();
  facts_.status_text = [&core] {
    return "connections " + std::to_string(core.connection_count()) + ", requests " +
           std::to_string(core.request_count());
  };
}

std::string DictProtocol::next_msg_id() {
  return "<" + std::to_string(getpid()) + "." + std::to_string(++sessions_) + "@" +
         facts_.host_name + ">";
}

void DictProtocol::start(tcp::socket socket, ConnectionTicket ticket) {
  std::make_shared<DictConnection>(shared_from_this(), std::move(socket), std::move(ticket))
      ->start();
}

void DictProtocol::refuse(tcp::socket socket) {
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
