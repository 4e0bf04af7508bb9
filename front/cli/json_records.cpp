#include "front/cli/json_records.h"

#include <nlohmann/json.hpp>

namespace orzu::cli {
namespace {

using Json = nlohmann::ordered_json;

std::string line_of(const Json& record) {
  return record.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n";
}

Json definition_items(const Reply& reply) {
  Json items = Json::array();
  for (const Definition& definition : reply.definitions) {
    items.push_back({{"text", definition.text},
                     {"source_id", definition.source_id},
                     {"source_name", definition.source_name},
                     {"user", definition.user}});
  }
  return items;
}

Json dictionary_items(const Reply& reply) {
  Json items = Json::array();
  for (const Dictionary& dictionary : reply.dictionaries) {
    items.push_back(
        {{"id", dictionary.id}, {"shortname", dictionary.shortname}, {"name", dictionary.name}});
  }
  return items;
}

// Adds what the reply says to a record that may already hold the query.
void add_reply(Json& record, const Reply& reply, Json items) {
  if (!reply.answered()) {
    record["outcome"] = "internal_error";
    record["error"] = reply.error_description;
    return;
  }
  record["outcome"] = std::string(outcome_name(reply.outcome));
  record["items"] = std::move(items);
  record["answer"] = reply.text;
}

}  // namespace

std::string_view outcome_name(int32_t outcome) {
  switch (outcome) {
    case VELMORAORZU_OUTCOME_FOUND:
      return "found";
    case VELMORAORZU_OUTCOME_NOTHING_FOUND:
      return "nothing_found";
    case VELMORAORZU_OUTCOME_NO_TEXT:
      return "no_text";
    case VELMORAORZU_OUTCOME_DATABASE_UNAVAILABLE:
      return "database_unavailable";
    default:
      return "unknown";
  }
}

std::string search_record(const std::string& query, const Reply& reply) {
  Json record = {{"query", query}};
  add_reply(record, reply, definition_items(reply));
  return line_of(record);
}

std::string dictionaries_record(const Reply& reply) {
  Json record = Json::object();
  add_reply(record, reply, dictionary_items(reply));
  return line_of(record);
}

std::string refused_record(const std::string& reason) {
  return line_of({{"query", nullptr}, {"outcome", "refused"}, {"error", reason}});
}

}  // namespace orzu::cli
