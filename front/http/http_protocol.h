// HttpProtocol: the HTTP face on the server core's sockets (server_core.h):
// an HttpConnection per accepted socket, answered by one HttpResponder on
// the server's shared Dictionary, each request logged as
//   ... 127.0.0.1:51234 http "GET /api/search?q=casa" 200 85us
// On the core's stop each connection finishes the answer under way and
// closes; beyond the connection limit a client gets a 503 JSON error and
// the socket is closed.
//
// A search that may take long (http_request_may_take_long) is answered on
// the core's long-request pool, so that it does not hold up the other
// connections of its worker thread.
//
// Threads: as the core's; the protocol is immutable once made and shared by
// every connection. The core outlives the protocol's connections.
#pragma once

#include <memory>
#include <string_view>

#include "front/http/dictionary_calls.h"
#include "front/http/http_connection.h"
#include "front/http/http_responder.h"
#include "front/serve/server_core.h"

namespace orzu::http {

// Whether the request with this target may take long: a search by
// similarity, inside definitions or in the raw query forms, or a q holding
// a pattern's characters ('*', '?'); the page, the other calls and the plain
// look-ups are short. Pure.
bool http_request_may_take_long(std::string_view target);

class HttpProtocol : public serve::Protocol {
 public:
  // settings.search_defaults and dictionary_defaults are filled here from
  // the dictionary's defaults, which are the server's.
  HttpProtocol(serve::ServerCore& core, HttpSettings settings, TransportLimits limits);

  std::string_view name() const override { return "http"; }
  void start(boost::asio::ip::tcp::socket socket, serve::ConnectionTicket ticket) override;
  void refuse(boost::asio::ip::tcp::socket socket) override;

 private:
  serve::ServerCore& core_;
  std::unique_ptr<DictionaryCalls> calls_;
  HttpSettings settings_;
  std::unique_ptr<HttpResponder> responder_;
  std::shared_ptr<const HttpConnectionContext> context_;
};

}  // namespace orzu::http
