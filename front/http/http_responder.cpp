/*
 * Makes the whole answer to one request, with no knowledge of sockets. respond() sets up a
 * short-lived Exchange, which parses the target, routes by path and method, and hands over to one
 * handler per resource. The API handlers share an order: check the parameters, compute the entity
 * tag, answer 304 if the client already holds it, and only then ask the dictionary. CORS headers
 * are added last, around whatever an API path returned. State lasting between requests is limited
 * to the dictionary, the settings and a fingerprint of the defaults.
 */
#include "front/http/http_responder.h"

#include <algorithm>
#include <array>
#include <nlohmann/json.hpp>
#include <string_view>
#include <variant>

#include <velmoraorzu/velmoraorzu.h>
#include "front/cli/json_records.h"
#include "front/http/entity_tags.h"
#include "front/http/page_files.h"
#include "front/http/request_parameters.h"
#include "front/http/request_target.h"
#include "requests/argument_positions.h"

namespace orzu::http {
namespace {

using Json = nlohmann::ordered_json;

constexpr char kJsonType[] = "application/json; charset=utf-8";
constexpr char kAllowedMethods[] = "GET, HEAD, OPTIONS";
constexpr char kRevalidate[] = "public, no-cache";
constexpr char kNoStore[] = "no-store";

// Writes the values so that different lists give different fingerprints: the number 5, true and
// the word "all" become "i5", "t" and "wall", each followed by a separator. The leading letter
// keeps the number 1 apart from the word "1"; a value of no listed kind leaves just its separator,
// which holds its place.
std::string positions_text(const std::vector<cli::PositionValue>& positions) {
  std::string text;
  for (const cli::PositionValue& value : positions) {
    if (const auto* number = std::get_if<int32_t>(&value)) {
      text += "i" + std::to_string(*number);
    } else if (const auto* flag = std::get_if<bool>(&value)) {
      text += *flag ? "t" : "f";
    } else if (const auto* word = std::get_if<std::string>(&value)) {
      text += "w" + *word;
    }
    text += '\x1f';
  }
  return text;
}

HttpResponse json_response(unsigned status, std::string body) {
  HttpResponse response;
  response.status = status;
  response.content_type = kJsonType;
  response.body = std::move(body);
  return response;
}

HttpResponse parameter_error(const ParameterError& error) {
  return HttpResponder::error_response(error.status, error.code, error.message, error.parameter);
}

// Separates a call that failed (500) from one that was answered with the database unavailable
// (503). Any other outcome is a 200.
unsigned status_for(const cli::Reply& reply) {
  if (!reply.answered()) return 500;
  return reply.outcome == VELMORAORZU_OUTCOME_DATABASE_UNAVAILABLE ? 503 : 200;
}

// Only A to Z are folded; other bytes, such as those of UTF-8 letters with diacritics, must match
// exactly. The sizes are compared first because std::equal would read past the end of a shorter b.
bool equals_ignoring_ascii_case(std::string_view a, std::string_view b) {
  const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [&](char x, char y) { return lower(x) == lower(y); });
}

// The number of the dictionary whose short name is name, matched as `orzu
// search --source` matches it (as listed, with comma-below letters, without
// diacritics, any case of ASCII letters); an error naming "source" when no
// dictionary or several have it, nullopt with the dictionary unavailable
// (the search then says so itself).
std::variant<std::optional<int32_t>, HttpResponse> resolve_source(const DictionaryCalls& dictionary,
                                                                  const std::string& name,
                                                                  const std::string& query) {
  // One listing for each way of writing the names; the name asked for may match in any of them.
  const std::array<std::vector<cli::PositionValue>, 3> forms = {{
      {std::string("all"), std::string("sedila")},
      {std::string("all"), std::string("comma")},
      {std::string("en"), std::string("sedila")},
  }};
  std::vector<int32_t> matching;
  for (const std::vector<cli::PositionValue>& form : forms) {
    const cli::Reply reply = dictionary.list_dictionaries(form);
    if (!reply.answered()) {
      return json_response(500, cli::search_record(query, reply));
    }
    if (reply.outcome != VELMORAORZU_OUTCOME_FOUND) return std::optional<int32_t>();
    for (const cli::Dictionary& dictionary : reply.dictionaries) {
      // A name written alike in all three listings matches three times, so ids are collected once
      // each. Otherwise one dictionary would look like several below.
      if (equals_ignoring_ascii_case(dictionary.shortname, name) &&
          std::find(matching.begin(), matching.end(), dictionary.id) == matching.end()) {
        matching.push_back(dictionary.id);
      }
    }
  }
  if (matching.size() == 1) return std::optional<int32_t>(matching.front());
  return HttpResponder::error_response(
      400, "bad_value",
      "'" + name + "' is " +
          (matching.empty() ? "not the short name of a dictionary (see /api/dictionaries)"
                            : "the short name of several dictionaries; give the number"),
      "source");
}

}  // namespace

// Compares names exactly, case included, and returns the first match. The pointer goes into
// headers and holds only until that list changes.
const std::string* HttpResponse::header(const std::string& name) const {
  for (const auto& [key, value] : headers) {
    if (key == name) return &value;
  }
  return nullptr;
}

// The fingerprint is the settings half of every API tag: version, both lists of defaults and the
// raw switch. '\x1e' parts the groups as '\x1f' ends the values within one, so a value cannot move
// from one list to the other unnoticed.
HttpResponder::HttpResponder(const DictionaryCalls& dictionary, const HttpSettings& settings)
    : dictionary_(dictionary),
      settings_(settings),
      defaults_fingerprint_(std::string(velmoraorzu_version()) + '\x1e' +
                            positions_text(settings.search_defaults) + '\x1e' +
                            positions_text(settings.dictionary_defaults) + '\x1e' +
                            (settings.allow_raw ? "raw" : "")) {}

HttpResponse HttpResponder::error_response(unsigned status, const std::string& code,
                                           const std::string& message,
                                           const std::string& parameter) {
  Json error = {{"status", status}, {"error", code}};
  if (!parameter.empty()) error["parameter"] = parameter;
  error["message"] = message;
  // The message may repeat bytes the client sent, such as a path that is not valid UTF-8. The
  // replace handler substitutes those bytes, where the default one would throw. Errors are marked
  // no-store, so that a cache does not repeat them after the cause is gone.
  HttpResponse response =
      json_response(status, error.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n");
  response.headers.emplace_back("Cache-Control", kNoStore);
  return response;
}

namespace {

// What one request needs while it is answered.
class Exchange {
 public:
  // Holds references only, so it must not outlive the request or the responder; respond() uses it
  // as a temporary within one expression.
  Exchange(const DictionaryCalls& dictionary, const HttpSettings& settings,
           const std::string& defaults_fingerprint, const HttpRequest& request)
      : dictionary_(dictionary),
        settings_(settings),
        defaults_fingerprint_(defaults_fingerprint),
        request_(request) {}

  HttpResponse respond() {
    const std::optional<RequestTarget> target = parse_request_target(request_.target);
    if (!target) {
      // With no path to go by, a bad target is treated as an API request and gets the CORS
      // headers, which lets an allowed page's script read the error.
      return with_cors(HttpResponder::error_response(
          400, "bad_target", "the request target holds a '%' not followed by two hex digits"));
    }
    // The prefix alone decides, so a 404 or 405 below /api/ carries the CORS headers too, while
    // /healthz and the page files go without.
    const bool api = target->path.starts_with("/api/");
    HttpResponse response = route(*target);
    return api ? with_cors(std::move(response)) : response;
  }

 private:
  HttpResponse route(const RequestTarget& target) {
    const std::string& path = target.path;
    // The path is checked before the method: an unknown path is a 404 even for OPTIONS or POST. It
    // also means that find_page_file() cannot return null at the end, where the three fixed paths
    // have been dealt with.
    const bool known = path == "/api/search" || path == "/api/dictionaries" || path == "/healthz" ||
                       find_page_file(path) != nullptr;
    if (!known) {
      return HttpResponder::error_response(404, "not_found", "no such path: " + path);
    }
    if (request_.method == "OPTIONS") return options();
    // HEAD takes the same way as GET and gets a full body here; the connection leaves the body out
    // when writing.
    if (request_.method != "GET" && request_.method != "HEAD") {
      HttpResponse refused = HttpResponder::error_response(
          405, "method_not_allowed", "method " + request_.method + " is not allowed here");
      refused.headers.emplace_back("Allow", kAllowedMethods);
      return refused;
    }
    if (path == "/api/search") return search(target);
    if (path == "/api/dictionaries") return dictionaries(target);
    if (path == "/healthz") return health(target);
    return page_file(*find_page_file(path), target);
  }

  HttpResponse options() {
    HttpResponse response;
    response.status = 204;
    response.headers.emplace_back("Allow", kAllowedMethods);
    // These answer a browser's preflight. If-None-Match needs naming because a script may not send
    // it across origins unasked; Access-Control-Allow-Origin itself comes from with_cors().
    if (origin_allowed()) {
      response.headers.emplace_back("Access-Control-Allow-Methods", "GET, HEAD");
      response.headers.emplace_back("Access-Control-Allow-Headers", "If-None-Match");
      response.headers.emplace_back("Access-Control-Max-Age", "600");
    }
    return response;
  }

  HttpResponse search(const RequestTarget& target) {
    auto read = read_search_parameters(target, settings_.search_defaults,
                                       {settings_.allow_raw, settings_.max_query_bytes});
    // Parameters are judged before the tag, so a faulty request gets its error even if the client
    // sends a matching If-None-Match.
    if (const auto* error = std::get_if<ParameterError>(&read)) return parameter_error(*error);
    SearchCall& call = std::get<SearchCall>(read);
    // Taken before the search on purpose. If the file is replaced in between, the answer carries
    // the old tag and is fetched again next time; a tag taken afterwards could pin an old answer
    // to the new file.
    const std::string tag = answer_tag();
    if (not_modified(tag)) return not_modified_response(tag);
    // A source given by name becomes a number in the source_id position, as if the client had sent
    // the number. This waits until after the 304 check because it may list the dictionaries up to
    // three times.
    if (call.source_name) {
      auto resolved = resolve_source(dictionary_, *call.source_name, call.query);
      if (auto* refused = std::get_if<HttpResponse>(&resolved)) return std::move(*refused);
      if (const auto& id = std::get<std::optional<int32_t>>(resolved)) {
        call.positions[search_position(*search_option_field("source_id"))] = *id;
      }
    }
    const cli::Reply reply = dictionary_.search(call.positions, call.raw);
    return cacheable(json_response(status_for(reply), cli::search_record(call.query, reply)), tag);
  }

  HttpResponse dictionaries(const RequestTarget& target) {
    auto read = read_dictionary_parameters(target, settings_.dictionary_defaults);
    if (const auto* error = std::get_if<ParameterError>(&read)) return parameter_error(*error);
    const std::string tag = answer_tag();
    if (not_modified(tag)) return not_modified_response(tag);
    // Alternative 0 is the list of positions; the error alternative has returned above.
    const cli::Reply reply = dictionary_.list_dictionaries(std::get<0>(read));
    return cacheable(json_response(status_for(reply), cli::dictionaries_record(reply)), tag);
  }

  HttpResponse health(const RequestTarget& target) {
    if (auto error = refuse_any_parameter(target)) return parameter_error(*error);
    // Health is tested by a real listing with the default settings, so a 200 means that the
    // dictionary answered just now. no-store keeps a cache from giving a monitor an earlier state.
    const cli::Reply reply = dictionary_.list_dictionaries(settings_.dictionary_defaults);
    const bool healthy = reply.answered() && reply.outcome == VELMORAORZU_OUTCOME_FOUND;
    HttpResponse response = json_response(
        healthy ? 200 : 503, healthy ? "{\"status\":\"ok\"}\n" : "{\"status\":\"unavailable\"}\n");
    response.headers.emplace_back("Cache-Control", kNoStore);
    return response;
  }

  // The page takes its own parameters (q and the choices), which only its
  // script reads; the other files take none.
  HttpResponse page_file(const PageFile& file, const RequestTarget& target) {
    if (file.path != "/") {
      if (auto error = refuse_any_parameter(target)) return parameter_error(*error);
    }
    // The version is hashed along with the bytes, so a new version changes the tag even of a file
    // that stayed the same.
    const std::string tag =
        bytes_tag(std::string(velmoraorzu_version()) + '\x1e' + std::string(file.bytes));
    if (not_modified(tag)) return not_modified_response(tag);
    HttpResponse response;
    response.content_type = std::string(file.content_type);
    response.body = std::string(file.bytes);
    return cacheable(std::move(response), tag);
  }

  // Depends on the file and the settings but not on the query, so all API answers share it at a
  // given moment; a client's cache keeps them apart by URL. The file's state is read on each call,
  // which is how a replaced dictionary is noticed without a restart.
  std::string answer_tag() const {
    return dictionary_tag(dictionary_.dictionary_file(), defaults_fingerprint_);
  }

  bool not_modified(const std::string& tag) const {
    return !request_.if_none_match.empty() && if_none_match_names(request_.if_none_match, tag);
  }

  HttpResponse not_modified_response(const std::string& tag) const {
    HttpResponse response;
    response.status = 304;
    // Repeats the tag and the caching rule of the 200 it stands for; body and content type stay
    // empty.
    response.headers.emplace_back("ETag", tag);
    response.headers.emplace_back("Cache-Control", kRevalidate);
    return response;
  }

  // A 200 may be kept by caches; other answers (503, 500) may not.
  static HttpResponse cacheable(HttpResponse response, const std::string& tag) {
    // A failure gets no tag: it would be the same tag as a good answer's, and a client could later
    // have the stored failure confirmed by a 304.
    if (response.status == 200) {
      response.headers.emplace_back("ETag", tag);
      response.headers.emplace_back("Cache-Control", kRevalidate);
    } else {
      response.headers.emplace_back("Cache-Control", kNoStore);
    }
    return response;
  }

  // An exact comparison of the whole origin; a request without one is not allowed.
  bool origin_allowed() const {
    return !request_.origin.empty() &&
           std::find(settings_.cors_origins.begin(), settings_.cors_origins.end(),
                     request_.origin) != settings_.cors_origins.end();
  }

  HttpResponse with_cors(HttpResponse response) const {
    if (settings_.cors_origins.empty()) return response;
    // Added even when the origin is missing or not allowed. Without it a shared cache could hand
    // an answer lacking the Allow-Origin header to a page that is entitled to it.
    response.headers.emplace_back("Vary", "Origin");
    if (origin_allowed()) {
      response.headers.emplace_back("Access-Control-Allow-Origin", request_.origin);
      // Scripts on another origin cannot read ETag unless it is exposed, and they need it to send
      // If-None-Match themselves.
      response.headers.emplace_back("Access-Control-Expose-Headers", "ETag");
    }
    return response;
  }

  const DictionaryCalls& dictionary_;
  const HttpSettings& settings_;
  const std::string& defaults_fingerprint_;
  const HttpRequest& request_;
};

}  // namespace

// Const, with the working state in the temporary Exchange, so calls share nothing that this code
// changes. Standard exceptions end here as a 500; on the connection's executor they would
// otherwise leave through the io_context's run().
HttpResponse HttpResponder::respond(const HttpRequest& request) const {
  try {
    return Exchange(dictionary_, settings_, defaults_fingerprint_, request).respond();
  } catch (const std::exception&) {
    // Memory short while building the answer: the component's own words.
    return error_response(500, "internal_error", VELMORAORZU_EXCEPTION_DESCRIPTION);
  }
}

}  // namespace orzu::http
