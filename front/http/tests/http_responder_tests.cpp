/*
 * Drives HttpResponder without sockets, by handing it a method, target, origin and If-None-Match
 * and reading the response it returns. The fixture fills a small dictionary, and its get method
 * answers from the current settings_, which tests change between calls. Successful searches are
 * compared with the record the command line would print, so both faces must agree. The last test
 * builds its own dictionaries, one missing and one broken, to reach the 503 and 500 answers.
 */
#include "front/http/http_responder.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "front/cli/json_records.h"
#include "requests/argument_positions.h"
#include "testing/fixture_database.h"
#include "testing/small_dictionary.h"

namespace orzu::http {
namespace {

using nlohmann::json;
using orzu::test::FixtureDatabase;

class ResponderOnFixture : public ::testing::Test {
 protected:
  // The body runs after the members are built, so object_ already has the path when the dictionary
  // is filled.
  ResponderOnFixture() { orzu::test::fill_small_dictionary(fixture_); }

  // Builds a responder for each request, so a change to settings_ holds from the next call on.
  HttpResponse get(const std::string& target, const std::string& method = "GET",
                   const std::string& origin = "", const std::string& if_none_match = "") {
    const HttpResponder responder(calls_, settings_);
    return responder.respond({method, target, origin, if_none_match});
  }

  // What `orzu search --json` prints for the same positions.
  std::string command_record(const std::string& query, std::vector<cli::PositionValue> positions) {
    // Callers may pass a short list: it is padded to full length before the text is put in its
    // place.
    positions.resize(kSearchPositions);
    positions[kSearchTextPosition] = query;
    return cli::search_record(query, object_.search(positions, false));
  }

  // The order of these members matters: object_ needs the path of fixture_, and calls_ needs
  // object_. They are destroyed in the reverse order.
  FixtureDatabase fixture_;
  cli::ComponentObject object_{fixture_.path_utf8()};
  ComponentObjectCalls calls_{object_, fixture_.path_utf8()};
  HttpSettings settings_;
};

// The field must be one the option table knows, because the result of the lookup is dereferenced
// at once.
std::size_t position(std::string_view field) {
  return search_position(*search_option_field(field));
}

TEST_F(ResponderOnFixture, SearchAnswersTheRecordOfTheCommand) {
  struct Case {
    std::string target, query;
    std::vector<std::pair<std::string_view, cli::PositionValue>> options;
  };
  // The options are what the parameters must turn into. "source=dex" becomes the number 1, so the
  // short name is matched whatever its case, while "source=2" is taken as the number itself.
  // "definitions" without a value counts as true, and "truncate=simple,similar" sets two separate
  // flags. The unknown word and the empty q still answer 200.
  const Case cases[] = {
      {"/api/search?q=cas%C4%83", "casă", {}},
      {"/api/search?q=casa&diacritics=comma&source-label=shortname",
       "casa",
       {{"diacritic_form", std::string("comma")}, {"source_label", std::string("shortname")}}},
      {"/api/search?q=cas&similar=1", "cas", {{"similar_fallback", true}}},
      {"/api/search?q=locuit&definitions", "locuit", {{"search_definitions", true}}},
      {"/api/search?q=case&source=2", "case", {{"source_id", 2}}},
      {"/api/search?q=case&source=dex&max=1&truncate=simple,similar&truncate-length=4",
       "case",
       {{"source_id", 1},
        {"max_results", 1},
        {"truncate_simple", true},
        {"truncate_similar", true},
        {"truncate_length", 4}}},
      {"/api/search?q=zzz", "zzz", {}},
      {"/api/search?q=", "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    std::vector<cli::PositionValue> positions(kSearchPositions);
    // Positions not named in the case stay empty, as they must for parameters the target leaves
    // out.
    for (const auto& [field, value] : c.options) positions[position(field)] = value;
    const HttpResponse response = get(c.target);
    EXPECT_EQ(response.status, 200u);
    EXPECT_EQ(response.content_type, "application/json; charset=utf-8");
    EXPECT_EQ(response.body, command_record(c.query, positions));
    ASSERT_NE(response.header("ETag"), nullptr);
    EXPECT_EQ(*response.header("Cache-Control"), "public, no-cache");
  }
  EXPECT_EQ(json::parse(get("/api/search?q=cas%C4%83").body)["items"][0]["source_name"],
            "Dicţionarul explicativ");
}

TEST_F(ResponderOnFixture, TheServersDefaultsApplyUntilAParameterOverridesThem) {
  // The list needs its full length before a position in it can be assigned by index.
  settings_.search_defaults.resize(kSearchPositions);
  settings_.search_defaults[position("source_label")] = std::string("shortname");
  // Both requests find the same source: the default shows its short name, and the parameter brings
  // back the full one.
  EXPECT_EQ(json::parse(get("/api/search?q=casa").body)["items"][0]["source_name"], "DEX");
  EXPECT_EQ(
      json::parse(get("/api/search?q=casa&source-label=name").body)["items"][0]["source_name"],
      "Dicţionarul explicativ");
}

TEST_F(ResponderOnFixture, BadRequestsAreJsonErrorsNamingTheParameter) {
  struct Case {
    std::string target;
    unsigned status;
    std::string error, parameter;
  };
  // Some cases sit on an edge. 99999999999 consists of digits but is above 2147483647, the largest
  // 32-bit integer. The 1001 letters make q too long, which is 414 and not 400. "raw" is reported
  // as unknown, not as forbidden, while allow_raw is off. "%E" fails while the target is decoded,
  // before there is a parameter to name, so that error names none.
  const Case cases[] = {
      {"/api/search", 400, "missing_parameter", "q"},
      {"/api/search?q=a&colour=red", 400, "unknown_parameter", "colour"},
      {"/api/search?q=a&q=b", 400, "repeated_parameter", "q"},
      {"/api/search?q=a&similar=1&similar=0", 400, "repeated_parameter", "similar"},
      {"/api/search?q=a&diacritics=cedilla", 400, "bad_value", "diacritics"},
      {"/api/search?q=a&similar=yes", 400, "bad_value", "similar"},
      {"/api/search?q=a&max=ten", 400, "bad_value", "max"},
      {"/api/search?q=a&max=99999999999", 400, "bad_value", "max"},
      {"/api/search?q=a&source=", 400, "bad_value", "source"},
      {"/api/search?q=a&source=XYZ", 400, "bad_value", "source"},
      {"/api/search?q=a&truncate=simple,everything", 400, "bad_value", "truncate"},
      {"/api/search?q=a&raw=1", 400, "unknown_parameter", "raw"},
      {"/api/search?q=" + std::string(1001, 'a'), 414, "query_too_long", "q"},
      {"/api/dictionaries?q=a", 400, "unknown_parameter", "q"},
      {"/api/dictionaries?alphabet=fr", 400, "bad_value", "alphabet"},
      {"/healthz?verbose=1", 400, "unknown_parameter", "verbose"},
      {"/orzu.js?v=2", 400, "unknown_parameter", "v"},
      {"/api/search?q=%E", 400, "bad_target", ""},
      {"/api/nothing", 404, "not_found", ""},
      {"/index.html", 404, "not_found", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    const HttpResponse response = get(c.target);
    EXPECT_EQ(response.status, c.status);
    EXPECT_EQ(response.content_type, "application/json; charset=utf-8");
    EXPECT_EQ(*response.header("Cache-Control"), "no-store");
    const json error = json::parse(response.body);
    EXPECT_EQ(error["status"], c.status);
    EXPECT_EQ(error["error"], c.error);
    // The default "" stands in when the record has no "parameter" key, which is how cases without
    // a parameter pass.
    EXPECT_EQ(error.value("parameter", ""), c.parameter);
    EXPECT_FALSE(error["message"].get<std::string>().empty());
  }
}

// allow_raw only permits the parameter. The second request, with the same text but no raw=1, still
// finds nothing, so the setting alone must not change how a search runs.
TEST_F(ResponderOnFixture, RawIsAcceptedOnlyWhenAllowed) {
  settings_.allow_raw = true;
  const json record = json::parse(get("/api/search?q=ca*&raw=1").body);
  EXPECT_EQ(record["outcome"], "found");
  EXPECT_EQ(json::parse(get("/api/search?q=ca*").body)["outcome"], "nothing_found");
}

TEST_F(ResponderOnFixture, MethodsOtherThanGetAndHeadAreRefused) {
  for (const char* method : {"POST", "PUT", "DELETE", "PATCH"}) {
    SCOPED_TRACE(method);
    const HttpResponse response = get("/api/search?q=a", method);
    EXPECT_EQ(response.status, 405u);
    EXPECT_EQ(*response.header("Allow"), "GET, HEAD, OPTIONS");
    EXPECT_EQ(json::parse(response.body)["error"], "method_not_allowed");
  }
  // The responder answers a HEAD with the full body, because the transport needs it to state the
  // length.
  EXPECT_EQ(get("/api/search?q=casa", "HEAD").body, get("/api/search?q=casa").body)
      << "the transport drops the body of a HEAD, after its length is known";
  // The path is looked up before the method is judged: POST to an unknown path is 404, not 405.
  EXPECT_EQ(get("/api/nothing", "POST").status, 404u);
}

// The tag stands for the dictionary file and the settings, not for one answer, so a search and the
// list of dictionaries share it. A client's tag must stop matching as soon as either of the two
// changes.
TEST_F(ResponderOnFixture, EntityTagsFollowTheDictionaryFile) {
  const HttpResponse first = get("/api/search?q=casa");
  const std::string tag = *first.header("ETag");
  EXPECT_EQ(*get("/api/dictionaries").header("ETag"), tag);

  const HttpResponse unchanged = get("/api/search?q=casa", "GET", "", tag);
  EXPECT_EQ(unchanged.status, 304u);
  EXPECT_EQ(unchanged.body, "");
  EXPECT_EQ(*unchanged.header("ETag"), tag);
  // The tag also counts when it is marked weak and comes second in the list.
  EXPECT_EQ(get("/api/search?q=casa", "GET", "", "\"other\", W/" + tag).status, 304u);
  EXPECT_EQ(get("/api/search?q=casa", "GET", "", "\"other\"").status, 200u);
  // Parameters are checked before the tag, so a bad request gets its error and not a 304.
  EXPECT_EQ(get("/api/search?q=casa&bad=1", "GET", "", tag).status, 400u);

  fixture_.exec("insert into user values (2, 'ion');");  // the file grows
  const std::string grown = *get("/api/search?q=casa").header("ETag");
  EXPECT_NE(grown, tag);
  // The old tag no longer matches, so the client gets a full answer again.
  EXPECT_EQ(get("/api/search?q=casa", "GET", "", tag).status, 200u);

  // The default maximum or source can change an answer while the file stays the same, so the
  // defaults must be part of the tag.
  settings_.search_defaults = {std::monostate(), 2};
  EXPECT_NE(*get("/api/search?q=casa").header("ETag"), grown) << "the same file, other defaults";
}

TEST_F(ResponderOnFixture, CorsOnlyForListedOrigins) {
  const std::string addin = "https://addin.example.ro";
  EXPECT_EQ(get("/api/search?q=casa", "GET", addin).header("Access-Control-Allow-Origin"), nullptr);
  EXPECT_EQ(get("/api/search?q=casa", "GET", addin).header("Vary"), nullptr);

  // Once an origin is listed, the answer depends on who asks. Vary is then sent even to an origin
  // that is refused, or a shared cache could give one origin the answer meant for another. With an
  // empty list, as above, there is no such difference and no Vary.
  settings_.cors_origins = {addin};
  const HttpResponse allowed = get("/api/search?q=casa", "GET", addin);
  EXPECT_EQ(*allowed.header("Access-Control-Allow-Origin"), addin);
  EXPECT_EQ(*allowed.header("Vary"), "Origin");
  const HttpResponse other = get("/api/search?q=casa", "GET", "https://evil.example");
  EXPECT_EQ(other.header("Access-Control-Allow-Origin"), nullptr);
  EXPECT_EQ(*other.header("Vary"), "Origin");

  // A preflight from a listed origin is answered with 204 and the permitted methods. An unlisted
  // origin does not get that header, and the browser then blocks the call.
  const HttpResponse preflight = get("/api/search?q=casa", "OPTIONS", addin);
  EXPECT_EQ(preflight.status, 204u);
  EXPECT_EQ(*preflight.header("Access-Control-Allow-Methods"), "GET, HEAD");
  EXPECT_EQ(
      get("/api/search", "OPTIONS", "https://evil.example").header("Access-Control-Allow-Methods"),
      nullptr);
  EXPECT_EQ(get("/", "GET", addin).header("Access-Control-Allow-Origin"), nullptr)
      << "the page is not the API";
}

TEST_F(ResponderOnFixture, ThePageAndItsFilesWithTheirTypes) {
  // The page accepts q in its own address, unlike /orzu.js, which refuses parameters.
  const HttpResponse page = get("/?q=cas%C4%83");
  EXPECT_EQ(page.status, 200u);
  EXPECT_EQ(page.content_type, "text/html; charset=utf-8");
  EXPECT_NE(page.body.find("<html lang=\"ro\""), std::string::npos);
  EXPECT_EQ(get("/orzu.css").content_type, "text/css; charset=utf-8");
  EXPECT_EQ(get("/orzu.js").content_type, "text/javascript; charset=utf-8");
  const HttpResponse description = get("/api/openapi.json");
  EXPECT_EQ(description.content_type, "application/json; charset=utf-8");
  EXPECT_EQ(json::parse(description.body)["openapi"], "3.1.0");
  // The page has a tag of its own, and sending it back gives 304 as it does for the API.
  EXPECT_EQ(get("/", "GET", "", *page.header("ETag")).status, 304u);
}

TEST_F(ResponderOnFixture, HealthFollowsTheDictionary) {
  const HttpResponse healthy = get("/healthz");
  EXPECT_EQ(healthy.status, 200u);
  EXPECT_EQ(healthy.body, "{\"status\":\"ok\"}\n");
}

// Separates two failures: a dictionary that cannot be opened is 503, and one that opens but fails
// inside a request is 500. It does not use the fixture, whose dictionary works.
TEST(ResponderFaults, AnUnavailableDictionaryIs503AndAFailureInside500) {
  HttpSettings settings;
  // The path is made up but no file is created there.
  const cli::ComponentObject missing(orzu::test::unique_temporary_path("missing").string());
  const ComponentObjectCalls missing_calls(missing, std::nullopt);
  const HttpResponder on_missing(missing_calls, settings);
  const HttpResponse unavailable = on_missing.respond({"GET", "/api/search?q=casa", "", ""});
  EXPECT_EQ(unavailable.status, 503u);
  EXPECT_EQ(json::parse(unavailable.body)["outcome"], "database_unavailable");
  EXPECT_EQ(*unavailable.header("Cache-Control"), "no-store");
  EXPECT_EQ(on_missing.respond({"GET", "/healthz", "", ""}).status, 503u);
  EXPECT_EQ(on_missing.respond({"GET", "/api/dictionaries", "", ""}).status, 503u);

  // This file exists, so the answer is no longer 503. The target with source=DEX needs the sources
  // to resolve the name, and a failure there must be 500 too, not a 400 for a bad value.
  FixtureDatabase without_tables(false);
  const cli::ComponentObject broken(without_tables.path_utf8());
  const ComponentObjectCalls broken_calls(broken, without_tables.path_utf8());
  const HttpResponder on_broken(broken_calls, settings);
  for (const char* target :
       {"/api/search?q=casa", "/api/dictionaries", "/api/search?q=a&source=DEX"}) {
    SCOPED_TRACE(target);
    const HttpResponse failed = on_broken.respond({"GET", target, "", ""});
    EXPECT_EQ(failed.status, 500u);
    const json record = json::parse(failed.body);
    EXPECT_EQ(record["outcome"], "internal_error");
    EXPECT_EQ(record["error"], "Eroare interna in Velmora.ORZU.");
  }
}

}  // namespace
}  // namespace orzu::http
