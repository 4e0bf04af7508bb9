#include "front/serve/server_core.h"

#include <boost/asio/ip/v6_only.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/strand.hpp>

#include <csignal>
#include <optional>
#include <thread>
#include <utility>

namespace orzu::serve {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;

struct ServerCore::Listener {
  Listener(asio::io_context& io_context, std::shared_ptr<Protocol> served)
      : acceptor(io_context), protocol(std::move(served)) {}
  tcp::acceptor acceptor;
  std::shared_ptr<Protocol> protocol;
};

ConnectionTicket::ConnectionTicket(ConnectionTicket&& other) noexcept
    : core_(other.core_), id_(other.id_) {
  other.core_ = nullptr;
}

ConnectionTicket::~ConnectionTicket() {
  if (core_ != nullptr) core_->release(id_);
}

void ConnectionTicket::on_stop(std::function<void()> stop) {
  if (core_ != nullptr) core_->register_stop(id_, std::move(stop));
}

ServerCore::ServerCore(std::shared_ptr<Dictionary> dictionary, ServerLimits limits, RequestLog& log)
    : signals_(io_context_), dictionary_(std::move(dictionary)), limits_(limits), log_(log) {
  // Taken at once, not when run() starts: a supervisor that sends SIGTERM as
  // soon as it reads the startup line must meet a clean stop, not the
  // default action. Asio keeps a signal that comes before the wait.
  signals_.add(SIGTERM);
  signals_.add(SIGINT);
  signals_.add(SIGHUP);
}

ServerCore::~ServerCore() = default;

tcp::endpoint ServerCore::add_listener(const tcp::endpoint& endpoint,
                                       std::shared_ptr<Protocol> protocol) {
  auto listener = std::make_shared<Listener>(io_context_, std::move(protocol));
  listener->acceptor.open(endpoint.protocol());
  listener->acceptor.set_option(tcp::acceptor::reuse_address(true));
  if (endpoint.address().is_v6()) listener->acceptor.set_option(asio::ip::v6_only(true));
  listener->acceptor.bind(endpoint);
  listener->acceptor.listen();
  listeners_.push_back(listener);
  return listener->acceptor.local_endpoint();
}

void ServerCore::accept_next(const std::shared_ptr<Listener>& listener) {
  // Each connection gets a strand of its own: its handlers never run at once.
  listener->acceptor.async_accept(
      asio::make_strand(io_context_),
      [this, listener](boost::system::error_code error, tcp::socket socket) {
        if (error == asio::error::operation_aborted || stopping()) return;
        if (!error) {
          std::optional<ConnectionTicket> ticket;
          {
            const std::lock_guard lock(connections_mutex_);
            if (connections_.size() < limits_.max_connections) {
              const uint64_t id = next_connection_id_++;
              connections_.emplace(id, std::function<void()>());
              ticket.emplace(ConnectionTicket(this, id));
            }
          }
          if (ticket.has_value()) {
            listener->protocol->start(std::move(socket), std::move(*ticket));
          } else {
            listener->protocol->refuse(std::move(socket));
          }
        } else {
          // Out of descriptors and the like: the listener goes on accepting.
          log_.note("-",
                    std::string(listener->protocol->name()) + " accept failed: " + error.message());
        }
        accept_next(listener);
      });
}

void ServerCore::wait_for_signals() {
  signals_.async_wait([this](boost::system::error_code error, int number) {
    if (error) return;
    if (number == SIGHUP) {
      log_.note("-", "SIGHUP: reopening " + dictionary_->path());
      const bool opened = dictionary_->reopen();
      log_.note("-", opened ? "reopened " + dictionary_->path()
                            : "the dictionary could not be reopened: " + dictionary_->open_error());
      wait_for_signals();
      return;
    }
    log_.note("-", std::string(number == SIGINT ? "SIGINT" : "SIGTERM") + ": stopping");
    stop();
  });
}

void ServerCore::run(std::size_t threads) {
  wait_for_signals();
  for (const std::shared_ptr<Listener>& listener : listeners_) accept_next(listener);
  std::vector<std::thread> workers;
  const std::size_t count = threads == 0 ? 1 : threads;
  for (std::size_t i = 1; i < count; ++i) workers.emplace_back([this] { io_context_.run(); });
  io_context_.run();
  for (std::thread& worker : workers) worker.join();
}

void ServerCore::stop() {
  if (stopping_.exchange(true)) return;
  asio::post(io_context_, [this] {
    boost::system::error_code ignored;
    signals_.cancel(ignored);
    for (const std::shared_ptr<Listener>& listener : listeners_) listener->acceptor.close(ignored);
    std::vector<std::function<void()>> stops;
    {
      const std::lock_guard lock(connections_mutex_);
      for (auto& [id, stop_connection] : connections_) {
        if (stop_connection) stops.push_back(std::exchange(stop_connection, nullptr));
      }
    }
    for (const std::function<void()>& stop_connection : stops) stop_connection();
  });
}

void ServerCore::register_stop(uint64_t id, std::function<void()> stop_connection) {
  bool at_once = false;
  {
    const std::lock_guard lock(connections_mutex_);
    const auto found = connections_.find(id);
    if (found == connections_.end()) return;
    if (stopping()) {
      at_once = true;
    } else {
      found->second = std::move(stop_connection);
    }
  }
  if (at_once) asio::post(io_context_, std::move(stop_connection));
}

void ServerCore::release(uint64_t id) {
  const std::lock_guard lock(connections_mutex_);
  connections_.erase(id);
}

std::size_t ServerCore::connection_count() const {
  const std::lock_guard lock(connections_mutex_);
  return connections_.size();
}

}  // namespace orzu::serve
