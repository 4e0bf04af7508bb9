/*
 * Sockets are accepted on the thread inside run(), tied to the next worker's loop, and admitted or
 * refused by the size of connections_. That map, under connections_mutex_, is where the threads
 * meet: a ticket's destructor erases its entry, and stop() takes the stop functions out of it.
 * Listeners must be added before run(), which starts one accept chain for each; a chain re-arms
 * itself until stop() ends it.
 */
#include "front/serve/server_core.h"

#include <boost/asio/ip/v6_only.hpp>
#include <boost/asio/post.hpp>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <optional>
#include <thread>
#include <utility>

namespace orzu::serve {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;

// Held by shared_ptr because a pending accept handler keeps a copy, so the acceptor lives as long
// as the handler.
struct ServerCore::Listener {
  Listener(asio::io_context& io_context, std::shared_ptr<Protocol> served)
      : acceptor(io_context), protocol(std::move(served)) {}
  tcp::acceptor acceptor;
  std::shared_ptr<Protocol> protocol;
};

ConnectionTicket::ConnectionTicket(ConnectionTicket&& other) noexcept
    : core_(other.core_), id_(other.id_) {
  // admit moves a ticket through an optional and a lambda; without this, the first emptied copy to
  // be destroyed would free the place while the connection is still open.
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

asio::io_context& ServerCore::next_worker() {
  asio::io_context& worker = *workers_[next_worker_];
  // A turn is used by each accept armed, not each connection: with 3 workers and 2 listeners, the
  // pending accepts hold workers 0 and 1, and whichever completes first re-arms with 2.
  next_worker_ = (next_worker_ + 1) % workers_.size();
  return worker;
}

void ServerCore::accept_next(const std::shared_ptr<Listener>& listener) {
  // The socket belongs to the next worker's io_context from the start.
  listener->acceptor.async_accept(
      next_worker(), [this, listener](boost::system::error_code error, tcp::socket socket) {
        // stopping() also catches an accept that succeeded just before the acceptor closed; its
        // socket closes as the handler returns.
        if (error == asio::error::operation_aborted || stopping()) return;
        if (!error) {
          admit(listener, std::move(socket));
        } else {
          // Out of descriptors and the like: the listener goes on accepting.
          log_.note("-",
                    std::string(listener->protocol->name()) + " accept failed: " + error.message());
        }
        accept_next(listener);
      });
}

void ServerCore::admit(const std::shared_ptr<Listener>& listener, tcp::socket socket) {
  std::optional<ConnectionTicket> ticket;
  {
    const std::lock_guard lock(connections_mutex_);
    if (connections_.size() < limits_.max_connections) {
      const uint64_t id = next_connection_id_++;
      // The empty function holds the place until the protocol calls on_stop; stop() skips such
      // entries.
      connections_.emplace(id, std::function<void()>());
      ticket.emplace(ConnectionTicket(this, id));
    }
  }
  // Copied before the socket is moved into the lambda below.
  const asio::any_io_executor worker = socket.get_executor();
  asio::post(worker, [protocol = listener->protocol, socket = std::move(socket),
                      ticket = std::move(ticket)]() mutable {
    if (ticket.has_value()) {
      protocol->start(std::move(socket), std::move(*ticket));
    } else {
      protocol->refuse(std::move(socket));
    }
  });
}

void ServerCore::wait_for_signals() {
  signals_.async_wait([this](boost::system::error_code error, int number) {
    if (error) return;
    if (number == SIGHUP) {
      log_.note("-", "SIGHUP: reopening " + dictionary_->path());
      asio::post(*long_pool_, [this] {
        const bool opened = dictionary_->reopen();
        log_.note("-", opened ? "reopened " + dictionary_->path()
                              : "the dictionary could not be reopened: " +
                                    dictionary_->open_error());
      });
      // A wait delivers one signal only, so it is armed again after SIGHUP; the other two signals
      // end the chain.
      wait_for_signals();
      return;
    }
    log_.note("-", std::string(number == SIGINT ? "SIGINT" : "SIGTERM") + ": stopping");
    stop();
  });
}

void ServerCore::run(const ServerThreads& threads) {
  // At least one worker, since next_worker indexes workers_ modulo its size. With workers 0 and
  // long_requests 0, both counts become 1.
  const std::size_t count = std::max<std::size_t>(threads.workers, 1);
  long_pool_.emplace(threads.long_requests == 0 ? count : threads.long_requests);
  for (std::size_t i = 0; i < count; ++i) {
    // Hint 1: each loop is run by one thread only, which spares it locking.
    workers_.push_back(std::make_unique<asio::io_context>(1));
    // Without the guard, a loop polled before its first connection would run out of work and count
    // as stopped.
    worker_guards_.push_back(asio::make_work_guard(*workers_.back()));
  }
  std::vector<std::thread> threads_of_workers;
  for (const std::unique_ptr<asio::io_context>& worker : workers_) {
    threads_of_workers.emplace_back(
        [this, &worker = *worker, spin = threads.spin] { run_worker(worker, spin); });
  }
  wait_for_signals();
  for (const std::shared_ptr<Listener>& listener : listeners_) accept_next(listener);
  io_context_.run();  // until stop(): the listeners and the signals are done
  // Workers are joined before the pool, as they may still wait for its answers; the last flush
  // then also covers lines logged by a reopen.
  for (std::thread& worker : threads_of_workers) worker.join();
  long_pool_->join();
  log_.flush();
}

// With a spin of 100 microseconds, an empty poll 40 after the last handler yields and looks again;
// one at 100 or later flushes the log and blocks in run_one.
void ServerCore::run_worker(asio::io_context& worker, std::chrono::microseconds spin) {
  using Clock = std::chrono::steady_clock;
  Clock::time_point busy_at = Clock::now();
  while (!worker.stopped()) {
    if (worker.poll() > 0) {
      busy_at = Clock::now();
    } else if (Clock::now() - busy_at < spin) {
      // Looking on, but a client thread or another worker waiting for this
      // core goes first.
      std::this_thread::yield();
    } else {
      log_.flush();  // the lines of this burst, before the thread sleeps
      worker.run_one();
      busy_at = Clock::now();
    }
  }
  log_.flush();
}

void ServerCore::stop() {
  if (stopping_.exchange(true)) return;
  // Acceptors and signals_ are touched on the listeners' thread only, so the work is posted there;
  // a stop() made before run() waits in the queue.
  asio::post(io_context_, [this] {
    boost::system::error_code ignored;
    signals_.cancel(ignored);
    for (const std::shared_ptr<Listener>& listener : listeners_) listener->acceptor.close(ignored);
    std::vector<std::function<void()>> stops;
    {
      const std::lock_guard lock(connections_mutex_);
      for (auto& [id, stop_connection] : connections_) {
        // Taken out under the lock but called after it: a stop function that destroyed its ticket
        // would lock the same mutex again in release(). The entry stays and still counts.
        if (stop_connection) stops.push_back(std::exchange(stop_connection, nullptr));
      }
    }
    for (const std::function<void()>& stop_connection : stops) stop_connection();
    // Each worker now runs until its last connection (and any answer of the
    // long-request pool it waits for) is done.
    for (WorkGuard& guard : worker_guards_) guard.reset();
  });
}

void ServerCore::register_stop(uint64_t id, std::function<void()> stop_connection) {
  bool at_once = false;
  {
    const std::lock_guard lock(connections_mutex_);
    const auto found = connections_.find(id);
    if (found == connections_.end()) return;
    // stop() sets stopping_ before it takes this lock, so a function stored here is still found by
    // its sweep, and a later one runs at once.
    if (stopping()) {
      at_once = true;
    } else {
      found->second = std::move(stop_connection);
    }
  }
  if (at_once) stop_connection();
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
