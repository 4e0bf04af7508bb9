// ServerCore: what every network face of `orzu serve` shares — the
// io_context, the pool of worker threads that runs it, the one Dictionary
// all requests read, the request log, the limits on connections, and the
// signals that stop the server or reopen the dictionary.
//
// A protocol (the DICT server of dict_protocol.h, an HTTP face, …) plugs in
// by implementing Protocol and calling add_listener for each address it
// serves. The core accepts; a connection within the --max-connections limit
// is handed to Protocol::start with a ConnectionTicket, one beyond it to
// Protocol::refuse. The ticket counts the connection and is how the core
// asks it to stop: the protocol registers a stop function on it and keeps
// the ticket alive exactly as long as the connection.
//
// Lifecycle (one thread, the one that made the core, calls these in order):
//   ServerCore core(dictionary, limits, log);
//   core.add_listener(endpoint, protocol);   // binds now; throws on failure
//   core.run(threads);                        // blocks until stopped
// run() starts `threads` workers on the io_context and returns once every
// one has finished, with the io_context out of work. stop() may be called
// from any thread (and is what SIGTERM and SIGINT do): the listeners close,
// every live connection's stop function runs (on a worker thread), each
// finishes the answer under way and closes; when the last ticket is gone
// run() returns. SIGHUP calls Dictionary::reopen on a worker thread. The
// core takes the three signals when it is made, so one that arrives before
// run() waits there and is acted on once run() starts.
//
// Threads: add_listener before run only; everything else from any thread.
// Protocol callbacks run on worker threads. Every accepted socket comes with
// a strand of its own as its executor: timers made on socket.get_executor()
// and the socket's handlers never run at once, and a stop function posted
// there neither.
#pragma once

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/signal_set.hpp>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "front/serve/dictionary.h"
#include "front/serve/request_log.h"
#include "front/serve/server_limits.h"

namespace orzu::serve {

class ServerCore;

// One accepted connection's place in the core. Movable, not copyable; its
// destruction frees the place (the connection count drops) and forgets the
// stop function.
class ConnectionTicket {
 public:
  ConnectionTicket(ConnectionTicket&& other) noexcept;
  ConnectionTicket& operator=(ConnectionTicket&&) = delete;
  ConnectionTicket(const ConnectionTicket&) = delete;
  ConnectionTicket& operator=(const ConnectionTicket&) = delete;
  ~ConnectionTicket();

  // stop runs at most once, on a worker thread, when the server stops (at
  // once when it is already stopping). It must not block; it asks the
  // connection to close after its current answer.
  void on_stop(std::function<void()> stop);

 private:
  friend class ServerCore;
  ConnectionTicket(ServerCore* core, uint64_t id) : core_(core), id_(id) {}
  ServerCore* core_;
  uint64_t id_;
};

class Protocol {
 public:
  virtual ~Protocol() = default;
  // For the log: "dict", "http".
  virtual std::string_view name() const = 0;
  // An accepted connection within the limit; the protocol owns both from now.
  virtual void start(boost::asio::ip::tcp::socket socket, ConnectionTicket ticket) = 0;
  // A connection beyond the limit: a short refusal, then close (never blocks).
  virtual void refuse(boost::asio::ip::tcp::socket socket) = 0;
};

class ServerCore {
 public:
  // The dictionary is shared with the protocols; the log outlives the core.
  ServerCore(std::shared_ptr<Dictionary> dictionary, ServerLimits limits, RequestLog& log);
  ~ServerCore();
  ServerCore(const ServerCore&) = delete;
  ServerCore& operator=(const ServerCore&) = delete;

  // Binds and listens on endpoint at once (boost::system::system_error when
  // it cannot); accepting starts with run(). Returns the bound endpoint
  // (port 0 becomes the port the system chose).
  boost::asio::ip::tcp::endpoint add_listener(const boost::asio::ip::tcp::endpoint& endpoint,
                                              std::shared_ptr<Protocol> protocol);

  // Runs threads workers (at least 1) until the server has stopped. Installs
  // the SIGTERM, SIGINT and SIGHUP handlers for its duration. Call once.
  void run(std::size_t threads);

  // Graceful stop; idempotent, any thread.
  void stop();
  bool stopping() const { return stopping_.load(); }

  boost::asio::io_context& io_context() { return io_context_; }
  Dictionary& dictionary() { return *dictionary_; }
  RequestLog& log() { return log_; }
  const ServerLimits& limits() const { return limits_; }

  // Connections open now, of every protocol.
  std::size_t connection_count() const;
  // Requests answered since the start, counted by the protocols.
  void count_request() { requests_.fetch_add(1, std::memory_order_relaxed); }
  uint64_t request_count() const { return requests_.load(std::memory_order_relaxed); }

 private:
  friend class ConnectionTicket;
  struct Listener;

  void accept_next(const std::shared_ptr<Listener>& listener);
  void wait_for_signals();
  void register_stop(uint64_t id, std::function<void()> stop);
  void release(uint64_t id);

  boost::asio::io_context io_context_;
  boost::asio::signal_set signals_;
  std::shared_ptr<Dictionary> dictionary_;
  ServerLimits limits_;
  RequestLog& log_;
  std::vector<std::shared_ptr<Listener>> listeners_;
  std::atomic<bool> stopping_{false};
  std::atomic<uint64_t> requests_{0};

  mutable std::mutex connections_mutex_;
  uint64_t next_connection_id_ = 1;
  std::map<uint64_t, std::function<void()>> connections_;  // id → stop function
};

}  // namespace orzu::serve
