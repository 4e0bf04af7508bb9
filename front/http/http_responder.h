// HttpResponder: the HTTP face of the component, as plain C++. A request
// (method, target, the few headers that change the answer) goes in, a
// response (status, type, headers, body) comes out; no sockets, so that
// every answer can be tested as a value. The transport (http_server.h)
// adds Content-Length and the connection's headers, and drops the body of
// a HEAD.
//
//   GET /                  the search page (page_files.h); /orzu.css, /orzu.js
//   GET /api/search        request_parameters.h; the record of `orzu --json`
//   GET /api/dictionaries  the record of `orzu dictionaries --json`
//   GET /api/openapi.json  the description of the API
//   GET /healthz           {"status":"ok"} when the dictionary answers, else 503
//
// Statuses: 200; 304 when If-None-Match names the current ETag; 400 and
// 414 for parameters (the JSON error names the parameter); 404 for any
// other path; 405 for methods other than GET, HEAD and OPTIONS (with
// Allow); 204 for OPTIONS (a CORS preflight from a listed origin gets the
// CORS headers); 503 when the dictionary cannot be opened (the record says
// so); 500 when the component fails inside (the record's "error" is the
// component's fixed description). Errors are JSON:
//   {"status": 400, "error": "bad_value", "parameter": "diacritics",
//    "message": "..."}
//
// Caching: answers of the API carry an ETag made from the dictionary file's
// identity (device, inode, size, modification time), the library's version
// and the server's defaults, and "Cache-Control: public, no-cache": a cache
// may keep them and revalidate each time, and gets 304 until the file is
// replaced. The page's ETag is made from its bytes. Errors are "no-store".
//
// CORS: Access-Control-Allow-Origin only for an Origin among
// settings.cors_origins (exact bytes), with "Vary: Origin" on every API
// answer whenever the list is not empty.
//
// Threads: respond() is const and may run on any number of threads at once,
// as the dictionary's calls may (dictionary_calls.h). The calls and the
// settings are borrowed and must outlive the responder.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "front/cli/command_line.h"
#include "front/http/dictionary_calls.h"

namespace orzu::http {

struct HttpSettings {
  // Origins (scheme://host[:port]) that may call the API from a browser.
  std::vector<std::string> cors_origins;
  // Accept raw=1 on /api/search (the engine's query forms, no input filter).
  bool allow_raw = false;
  // The longest q, in bytes (414 beyond).
  std::size_t max_query_bytes = 1000;
  // The server's defaults for every request: the positions of search and
  // get_dictionaries that no parameter overrides (absent: the component's).
  std::vector<cli::PositionValue> search_defaults;
  std::vector<cli::PositionValue> dictionary_defaults;
};

struct HttpRequest {
  std::string method;         // "GET", "HEAD", ...
  std::string target;         // as on the request line
  std::string origin;         // the Origin header, empty when none
  std::string if_none_match;  // the If-None-Match header, empty when none
};

struct HttpResponse {
  unsigned status = 200;
  std::string content_type;                                  // empty for a response without body
  std::vector<std::pair<std::string, std::string>> headers;  // beyond the type and length
  std::string body;

  // The value of header name (exact), or nullptr.
  const std::string* header(const std::string& name) const;
};

class HttpResponder {
 public:
  HttpResponder(const DictionaryCalls& dictionary, const HttpSettings& settings);

  HttpResponse respond(const HttpRequest& request) const;

  // The JSON error response, for the transport's own refusals as well
  // (a header too large, a target too long).
  static HttpResponse error_response(unsigned status, const std::string& code,
                                     const std::string& message, const std::string& parameter = "");

 private:
  const DictionaryCalls& dictionary_;
  const HttpSettings& settings_;
  std::string defaults_fingerprint_;
};

}  // namespace orzu::http
