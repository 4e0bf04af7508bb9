// orzu-thesaurus-coverage: runs a coverage list (query_list.h) through the
// component's library and counts how the answers found the expected
// headwords (coverage_tally.h).
//
//   orzu-thesaurus-coverage --db sinonime.orzu [--queries FILE] [--show misses]
//                           [--at-least-right PERCENT] [--at-most-wrong PERCENT]
//
// Each query is an ordinary search with the default options, the output in
// comma-below letters. Prints the tally, and the queries asked for with
// --show, one a line: "verdict | query | expected | first headword found".
// Exit status: 0 done and the bounds met, 1 a bound missed or a file not
// read, 2 a usage error.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "tools/thesaurus/command_main.h"
#include "tools/thesaurus/coverage/coverage_tally.h"
#include "tools/thesaurus/coverage/query_list.h"
#include "tools/thesaurus/thesaurus_file.h"
#include "velmoraorzu/velmoraorzu.h"

#ifndef ORZU_COVERAGE_QUERIES
// A build can define the macro to choose the default query list; this definition applies when it
// does not.
#define ORZU_COVERAGE_QUERIES ""
#endif

namespace {

using orzu::thesaurus::Verdict;

// The initial values are the options' defaults. A percentage lies between 0 and 100, so with the
// default bounds no run can miss them.
struct CommandLine {
  std::string database;
  std::string queries = ORZU_COVERAGE_QUERIES;
  std::string show = "misses";
  double at_least_right = 0;
  double at_most_wrong = 100;
};

// Lets unique_ptr give the object back through the library's own release function, also when a
// search throws.
struct ObjectRelease {
  void operator()(velmoraorzu_object* object) const { velmoraorzu_release(object); }
};
struct AnswerFree {
  void operator()(velmoraorzu_answer* answer) const { velmoraorzu_answer_free(answer); }
};

// The definition texts of one search, in answer order.
std::vector<std::string> look_up(velmoraorzu_object* orzu, const std::string& query) {
  // The query goes in the first slot and the spelling of the output in the last; the slots between
  // stay zeroed. The texts are borrowed pointers, so query must live through the call.
  velmoraorzu_argument arguments[16] = {};
  arguments[0] = {VELMORAORZU_ARGUMENT_TEXT, 0, 0, query.c_str(), 0};
  arguments[15] = {VELMORAORZU_ARGUMENT_TEXT, 0, 0, "comma", 0};
  velmoraorzu_answer* raw = nullptr;
  if (velmoraorzu_call(orzu, VELMORAORZU_DISPID_SEARCH, arguments, 16, &raw, nullptr) !=
      VELMORAORZU_S_OK) {
    throw std::runtime_error("the search for '" + query + "' failed");
  }
  // From here the answer is freed on each way out, and raw remains usable until then.
  const std::unique_ptr<velmoraorzu_answer, AnswerFree> answer(raw);
  // A call can succeed and still report that the database is unavailable. Throwing ends the run
  // with an error, where an empty list would be tallied as "nothing".
  if (velmoraorzu_answer_outcome(raw) == VELMORAORZU_OUTCOME_DATABASE_UNAVAILABLE) {
    // The exception copies the message before the answer that holds it is freed.
    throw std::runtime_error(velmoraorzu_answer_text(raw, nullptr));
  }
  std::vector<std::string> texts;
  for (std::size_t k = 0; k < velmoraorzu_answer_item_count(raw); ++k) {
    size_t length = 0;
    const char* text = velmoraorzu_answer_item_text(raw, k, VELMORAORZU_ITEM_TEXT, &length);
    // A null text becomes an empty string and is not skipped, so the later definitions keep their
    // rank.
    texts.emplace_back(text == nullptr ? "" : std::string(text, length));
  }
  return texts;
}

// Cuts at the first blank: "FRUMOS arătos" gives "FRUMOS". Without a blank, find returns npos and
// substr keeps the whole text.
std::string first_headword(const std::vector<std::string>& definitions) {
  if (definitions.empty()) return "";
  return definitions.front().substr(0, definitions.front().find(' '));
}

double percent(uint64_t count, uint64_t total) {
  return total == 0 ? 0.0 : 100.0 * static_cast<double>(count) / static_cast<double>(total);
}

// Reads the list before it creates the object, looks up and judges one query at a time, and checks
// the bounds after the tally is printed, so a failed run still shows its figures. Errors leave as
// exceptions, which parse_and_run turns into status 1.
int run(const CommandLine& command) {
  const std::vector<orzu::thesaurus::CoverageQuery> queries = orzu::thesaurus::read_query_list(
      orzu::thesaurus::read_whole_file(command.queries), command.queries);
  const std::unique_ptr<velmoraorzu_object, ObjectRelease> orzu(
      velmoraorzu_create_with_database(command.database.c_str()));
  if (!orzu) throw std::runtime_error("out of memory");

  orzu::thesaurus::CoverageTally tally;
  for (const orzu::thesaurus::CoverageQuery& query : queries) {
    const std::vector<std::string> definitions = look_up(orzu.get(), query.query);
    const Verdict verdict = orzu::thesaurus::judge_answer(definitions, query.headword);
    tally.add(verdict);
    // Misses are the verdicts another_word and nothing; a headword found at a later rank is not
    // listed. With "none" both tests fail.
    const bool shown =
        command.show == "all" || (command.show == "misses" && verdict != Verdict::right_first &&
                                  verdict != Verdict::right_later);
    if (shown) {
      std::printf("%s | %s | %s | %s\n", orzu::thesaurus::verdict_name(verdict),
                  query.query.c_str(), query.headword.c_str(), first_headword(definitions).c_str());
    }
  }
  std::printf("%s\n", orzu::thesaurus::describe(tally).c_str());
  // With an empty list both percentages are 0, so a lower bound above 0 is missed.
  const double right = percent(tally.right_at_some_rank(), tally.total());
  const double wrong = percent(tally.another_word, tally.total());
  // A percentage equal to its bound passes. The comparison uses unrounded values: 320 of 339
  // prints as 94.4 but is about 94.395, so a lower bound of 94.4 is missed.
  if (right < command.at_least_right || wrong > command.at_most_wrong) {
    std::printf(
        "below the bounds: at least %.1f %% right at some rank, at most %.1f %% another word\n",
        command.at_least_right, command.at_most_wrong);
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // The options write into this object during parsing and the lambda below reads it by reference,
  // so it must outlive both.
  CommandLine command;
  CLI::App app(
      "Runs a list of queries (\"query | headword\" a line) through the dictionary component and "
      "counts the answers: right headword first, right at some rank, another word, nothing.",
      "orzu-thesaurus-coverage");
  // Keeps CLI11 from reading an argument that starts with a slash as an option on Windows, so such
  // a path stays a value.
  app.allow_windows_style_options(false);
  app.add_option("--db", command.database, "the dictionary file")->required()->type_name("FILE");
  app.add_option("--queries", command.queries, "the query list")->capture_default_str();
  // The check turns any other word into a usage error, so run can compare the value without
  // handling unknown ones.
  app.add_option("--show", command.show, "which queries to list")
      ->check(CLI::IsMember({"misses", "all", "none"}))
      ->capture_default_str();
  app.add_option("--at-least-right", command.at_least_right,
                 "fail below this percentage right at some rank")
      ->type_name("PERCENT");
  app.add_option("--at-most-wrong", command.at_most_wrong,
                 "fail above this percentage answered with another word")
      ->type_name("PERCENT");
  // The lambda is called after parsing has succeeded, so run sees the final values and not the
  // defaults.
  return orzu::thesaurus::parse_and_run(app, argc, argv, "orzu-thesaurus-coverage",
                                        [&command] { return run(command); });
}
