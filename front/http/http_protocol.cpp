/*
 * Joins the server core to the HTTP connections: it builds the responder and the shared context
 * once, then starts a connection for each socket or turns the socket away with a 503. The context
 * carries three hooks back to the core, for counting and logging requests, for picking out long
 * ones and for running them. The responder must be built after the dictionary's defaults are in
 * the settings, as it derives its entity tags from them.
 */
#include "front/http/http_protocol.h"

#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <velmoraorzu/velmoraorzu.h>
#include "front/http/request_target.h"
#include "front/http/served_dictionary_calls.h"
#include "front/serve/request_log.h"

namespace orzu::http {

namespace bhttp = boost::beast::http;
using tcp = boost::asio::ip::tcp;

// Goes by parameter names, whatever the values, except for q: "q=cas*" is long and "q=casa" is
// not. A target that cannot be parsed counts as short, since refusing it takes no search.
bool http_request_may_take_long(std::string_view target) {
  const std::optional<RequestTarget> parsed = parse_request_target(target);
  if (!parsed.has_value() || parsed->path != "/api/search") return false;
  for (const QueryParameter& parameter : parsed->parameters) {
    if (parameter.name == "similar" || parameter.name == "definitions" || parameter.name == "raw")
      return true;
    if (parameter.name == "q" && parameter.value.find_first_of("*?") != std::string::npos)
      return true;
  }
  return false;
}

HttpProtocol::HttpProtocol(serve::ServerCore& core, HttpSettings settings, TransportLimits limits)
    : core_(core),
      calls_(std::make_unique<ServedDictionaryCalls>(core.dictionary())),
      settings_(std::move(settings)) {
  const SearchOptions& defaults = core.dictionary().defaults();
  // Filled before the responder is made: its constructor fingerprints these defaults once, and
  // later changes would not reach the tags.
  settings_.search_defaults = search_positions_of(defaults);
  settings_.dictionary_defaults = {defaults.alphabet, defaults.diacritic_form};
  responder_ = std::make_unique<HttpResponder>(*calls_, settings_);
  serve::ServerCore* logged = &core_;
  context_ = std::make_shared<const HttpConnectionContext>(HttpConnectionContext{
      *responder_, limits, [logged](const RequestRecord& record) {
        logged->count_request();
        logged->log().request(record.client, "http", record.method + " " + record.target,
                              static_cast<int>(record.status), record.elapsed);
      },
      LongRequests{http_request_may_take_long,
                   [logged](const boost::asio::any_io_executor& connection,
                            std::function<HttpResponse()> answer,
                            std::function<void(HttpResponse)> done) {
                     logged->run_long(connection, std::move(answer), std::move(done));
                   }}});
}

void HttpProtocol::start(tcp::socket socket, serve::ConnectionTicket ticket) {
  // Shared between the connection, which holds it for its lifetime, and the stop callback
  // registered below.
  auto held = std::make_shared<serve::ConnectionTicket>(std::move(ticket));
  const std::shared_ptr<HttpConnection> connection =
      HttpConnection::start(std::move(socket), context_, held);
  // The pointer is weak because the connection already holds the ticket; a strong one kept by the
  // ticket would make a cycle, and neither would be freed.
  held->on_stop([weak = std::weak_ptr<HttpConnection>(connection)] {
    if (const std::shared_ptr<HttpConnection> open = weak.lock()) open->close_when_idle();
  });
}

// Answers without reading a request, so neither an HttpConnection nor a ticket is involved.
void HttpProtocol::refuse(tcp::socket socket) {
  auto refused = std::make_shared<tcp::socket>(std::move(socket));
  core_.log().note(client_address(*refused), "refused: too many connections");
  const HttpResponse error =
      HttpResponder::error_response(503, "too_many_connections", "the server is at its limit");
  // Socket and response live on the heap because async_write only refers to them; the handler's
  // captures keep both until the write ends.
  auto response =
      std::make_shared<bhttp::response<bhttp::string_body>>(bhttp::status::service_unavailable, 11);
  response->set(bhttp::field::server, std::string("orzu/") + velmoraorzu_version());
  response->set(bhttp::field::content_type, error.content_type);
  for (const auto& [name, value] : error.headers) response->set(name, value);
  response->keep_alive(false);
  response->body() = error.body;
  // Sets Content-Length from the body, so it has to follow the body's assignment.
  response->prepare_payload();
  bhttp::async_write(*refused, *response,
                     [refused, response](boost::system::error_code, std::size_t) {
                       boost::system::error_code ignored;
                       refused->shutdown(tcp::socket::shutdown_both, ignored);
                       refused->close(ignored);
                     });
}

}  // namespace orzu::http
