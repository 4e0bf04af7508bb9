// DictProtocol: the DICT server on the core's sockets — one DictSession per
// connection, fed by a DictLineReader and written back in order.
//
// Each connection runs one chain of handlers on its strand: read what the
// client sent, answer the complete lines one by one while less than
// limits.max_queued_bytes waits to be sent, write, and only then read again
// (or answer the lines already read). A client that does not read its
// answers therefore holds back only its own connection, with a bounded
// amount of output; if it neither reads nor sends for limits.idle_timeout,
// the connection is closed with a log line. Every request gets its log
// line: client, the command, the first status, microseconds.
//
// On stop, each connection finishes the write under way and closes.
// Beyond the connection limit the client is told "420" and the socket closed.
//
// Threads: as the core's; the protocol object itself is immutable after
// construction and shared by every connection.
#pragma once

#include <memory>
#include <string>

#include "front/serve/dict_session.h"
#include "front/serve/server_core.h"

namespace orzu::serve {

class DictProtocol : public Protocol, public std::enable_shared_from_this<DictProtocol> {
 public:
  // The core outlives the protocol's connections.
  explicit DictProtocol(ServerCore& core);

  std::string_view name() const override { return "dict"; }
  void start(boost::asio::ip::tcp::socket socket, ConnectionTicket ticket) override;
  void refuse(boost::asio::ip::tcp::socket socket) override;

  ServerCore& core() { return core_; }
  const ServerFacts& facts() const { return facts_; }
  std::string next_msg_id();

 private:
  ServerCore& core_;
  ServerFacts facts_;
  std::atomic<uint64_t> sessions_{0};
};

}  // namespace orzu::serve
