// The HTTP face's answer to any request line a client may send.
//
// Input: the first byte picks the method (GET, HEAD, OPTIONS, POST or any
// bytes up to the first space) and whether an Origin and an If-None-Match
// come with it; the rest is the request target, bytes as they are. The
// answer comes from HttpResponder on the demo dictionary, with CORS for one
// origin and raw queries allowed. Checks: the target's decoding reads back
// its own encoding; every status is one the API documents; a JSON answer
// parses; a 304 or 204 has no body, every other answer a type; an answer
// to a listed origin's API request names it.
#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>

#include "front/http/http_responder.h"
#include "front/http/request_target.h"
#include "front/http/served_dictionary_calls.h"
#include "front/serve/dictionary.h"
#include "fuzz/fuzz_check.h"

using namespace orzu;

namespace {

constexpr char kOrigin[] = "https://addin.example.ro";

std::string percent_encoded(std::string_view bytes) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string encoded;
  for (const unsigned char c : bytes) {
    encoded += '%';
    encoded += kHex[c >> 4];
    encoded += kHex[c & 15];
  }
  return encoded;
}

void check_decoding(std::string_view bytes) {
  const std::optional<std::string> decoded = http::percent_decode(percent_encoded(bytes), true);
  fuzz::check(decoded.has_value(), "an encoded text does not decode", bytes);
  fuzz::check_equal("a text does not read back from its encoding", *decoded, bytes);
}

void check_response(const http::HttpRequest& request, const http::HttpResponse& response) {
  static const std::set<unsigned> kStatuses = {200, 204, 304, 400, 404, 405, 414, 500, 503};
  fuzz::check(kStatuses.count(response.status) == 1, "a status the API does not document",
              request.target);
  if (response.status == 204 || response.status == 304) {
    fuzz::check(response.body.empty(), "a body on a 204 or 304", request.target);
    return;
  }
  fuzz::check(!response.content_type.empty(), "an answer without a type", request.target);
  if (response.content_type.starts_with("application/json")) {
    fuzz::check(nlohmann::json::accept(response.body), "a JSON answer that does not parse",
                request.target);
  }
  if (request.origin == kOrigin && request.target.starts_with("/api/")) {
    const std::string* allowed = response.header("Access-Control-Allow-Origin");
    fuzz::check(allowed != nullptr && *allowed == kOrigin, "a listed origin not answered",
                request.target);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static serve::Dictionary dictionary(ORZU_DEMO_DICTIONARY, SearchOptions{});
  static const http::ServedDictionaryCalls calls(dictionary);
  static const http::HttpSettings settings = [] {
    http::HttpSettings made;
    made.cors_origins = {kOrigin};
    made.allow_raw = true;
    made.search_defaults = http::search_positions_of(dictionary.defaults());
    return made;
  }();
  static const http::HttpResponder responder(calls, settings);
  if (size == 0) return 0;
  const uint8_t choice = data[0];
  std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);

  http::HttpRequest request;
  static const char* const kMethods[] = {"GET", "HEAD", "OPTIONS", "POST"};
  if ((choice & 7) < 4) {
    request.method = kMethods[choice & 7];
  } else {
    const std::size_t space = rest.find(' ');
    request.method = std::string(rest.substr(0, space));
    rest = space == std::string_view::npos ? std::string_view() : rest.substr(space + 1);
  }
  if (choice & 8) request.origin = kOrigin;
  if (choice & 16) request.if_none_match = "*";
  request.target = std::string(rest);

  check_decoding(rest);
  check_response(request, responder.respond(request));
  return 0;
}
