// ServerCore: what every network face of `orzu serve` shares — the worker
// threads and their event loops, the pool for requests that may take long,
// the one Dictionary all requests read, the request log, the limits on
// connections, and the signals that stop the server or reopen the
// dictionary.
//
// A protocol (the DICT server of dict_protocol.h, an HTTP face, …) plugs in
// by implementing Protocol and calling add_listener for each address it
// serves. The core accepts; a connection within the --max-connections limit
// is handed to Protocol::start with a ConnectionTicket, one beyond it to
// Protocol::refuse. The ticket counts the connection and is how the core
// asks it to stop: the protocol registers a stop function on it and keeps
// the ticket alive exactly as long as the connection.
//
// Threads. Each worker thread runs an io_context of its own, and every
// accepted socket belongs to one of them (in turn): a connection's reads,
// answers and writes all happen on its worker, with no hand-over between
// threads, which is what keeps a short request short. Protocol::start and
// refuse run there too, and timers made on socket.get_executor() share the
// thread, so a connection's handlers never run at once. A request that may
// take long (a regular expression, a word search, a huge answer: the
// protocol decides) must not hold up the other connections of its worker:
// the protocol hands it to run_long, which does the work on the long-request
// pool and the rest back on the connection's worker. The listeners and the
// signals have a thread of their own, the one that calls run().
//
// Lifecycle (one thread, the one that made the core, calls these in order):
//   ServerCore core(dictionary, limits, log);
//   core.add_listener(endpoint, protocol);   // binds now; throws on failure
//   core.run(threads);                        // blocks until stopped
// run() returns once every worker has finished with its connections and the
// long-request pool is done. stop() may be called from any thread (and is
// what SIGTERM and SIGINT do): the listeners close, every live connection's
// stop function runs, each finishes the answer under way and closes; when
// the last one is gone run() returns. SIGHUP calls Dictionary::reopen on the
// long-request pool (reading a new file takes a while; the requests go on
// meanwhile on the old one). The core takes the three signals when it is
// made, so one that arrives before run() waits there and is acted on once
// run() starts.
//
// add_listener before run only; everything else from any thread.
#pragma once

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/asio/thread_pool.hpp>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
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

  // stop runs at most once, on any thread of the core, when the server
  // stops (at once, on the caller's thread, when it is already stopping). It
  // must not block; it asks the connection (posting to its executor) to
  // close after its current answer.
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

// How the core runs its threads.
struct ServerThreads {
  // Worker threads, each with its event loop (at least 1).
  std::size_t workers = 1;
  // The long-request pool; 0: as many as workers.
  std::size_t long_requests = 0;
  // How long a worker that has just handled something keeps looking for
  // more before it sleeps in the kernel. A short request that comes within
  // it (the next one of a client that has just read its answer) is taken at
  // once: waking a sleeping thread is the dearest step of a short request
  // on a machine that is not busy. The cost is that much CPU after each
  // burst of work; 0 sleeps at once.
  std::chrono::microseconds spin{0};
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

  // Runs the workers and the long-request pool until the server has
  // stopped; the calling thread accepts and takes the signals. Call once.
  void run(const ServerThreads& threads);
  void run(std::size_t workers) { run(ServerThreads{workers}); }

  // Graceful stop; idempotent, any thread.
  void stop();
  bool stopping() const { return stopping_.load(); }

  // Does work() on the long-request pool, then done(result) on
  // connection (a socket's executor). The connection's worker keeps running
  // until done has run, even while the server stops; work must not touch
  // what only the connection's thread may. Any thread.
  template <typename Work, typename Done>
  void run_long(const boost::asio::any_io_executor& connection, Work work, Done done);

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

  using WorkGuard = boost::asio::executor_work_guard<boost::asio::io_context::executor_type>;

  void accept_next(const std::shared_ptr<Listener>& listener);
  void admit(const std::shared_ptr<Listener>& listener, boost::asio::ip::tcp::socket socket);
  boost::asio::io_context& next_worker();
  void run_worker(boost::asio::io_context& worker, std::chrono::microseconds spin);
  void wait_for_signals();
  void register_stop(uint64_t id, std::function<void()> stop);
  void release(uint64_t id);

  // The listeners and the signals.
  boost::asio::io_context io_context_;
  boost::asio::signal_set signals_;
  // One io_context per worker thread, each kept running until the stop.
  std::vector<std::unique_ptr<boost::asio::io_context>> workers_;
  std::vector<WorkGuard> worker_guards_;
  std::size_t next_worker_ = 0;  // the listeners' thread only
  std::optional<boost::asio::thread_pool> long_pool_;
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

template <typename Work, typename Done>
void ServerCore::run_long(const boost::asio::any_io_executor& connection, Work work, Done done) {
  // A tracked executor counts as work of the worker's io_context for as long
  // as it exists: the worker waits for the answer.
  boost::asio::any_io_executor tracked =
      boost::asio::prefer(connection, boost::asio::execution::outstanding_work.tracked);
  boost::asio::post(*long_pool_, [tracked = std::move(tracked), work = std::move(work),
                                  done = std::move(done)]() mutable {
    auto result = work();
    boost::asio::post(tracked, [done = std::move(done), result = std::move(result)]() mutable {
      done(std::move(result));
    });
  });
}

}  // namespace orzu::serve
