// orzu-trigram-answers: the whole answers of the approximate look-up of a few
// thousand long misspellings, one line each, so that two dictionaries that
// differ only in how their trigram index is built can be compared answer by
// answer (`diff` the two outputs).
//
//   orzu-trigram-answers --db FILE [--count 3000] [--seed 1] [--threads 4]
//
// The misspellings are drawn from the dictionary's own forms (so two files
// with the same `lexem` table give the same texts; misspellings.h says how),
// each one served by the trigram path. Each line holds the
// text, the number of answer items, the answer's length and a 64-bit FNV-1a
// digest of its bytes. One component object per thread, through the C
// interface, with every option at its default but `similar_fallback`. The
// time the answers took goes to the standard error.
#include <CLI/CLI.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "bench/component_client.h"
#include "bench/misspellings.h"

namespace orzu::bench {
namespace {

uint64_t fnv1a(const std::string& bytes) {
  uint64_t hash = 14695981039346656037ull;
  for (unsigned char byte : bytes) {
    hash ^= byte;
    hash *= 1099511628211ull;
  }
  return hash;
}

struct AnswerLine {
  std::size_t items = 0;
  std::size_t bytes = 0;
  uint64_t digest = 0;
};

std::vector<AnswerLine> answer_all(const std::string& database,
                                   const std::vector<std::string>& texts, int threads) {
  std::vector<AnswerLine> lines(texts.size());
  std::vector<std::string> failures(static_cast<std::size_t>(threads));
  std::vector<std::thread> workers;
  for (int t = 0; t < threads; ++t) {
    workers.emplace_back([&, t] {
      try {
        const ComponentClient client(database);
        for (std::size_t i = static_cast<std::size_t>(t); i < texts.size();
             i += static_cast<std::size_t>(threads)) {
          const std::string answer = client.search(texts[i], SearchSwitches{true, false});
          lines[i] = AnswerLine{answer_items(answer), answer.size(), fnv1a(answer)};
        }
      } catch (const std::exception& error) {
        failures[static_cast<std::size_t>(t)] = error.what();
      }
    });
  }
  for (std::thread& worker : workers) worker.join();
  for (const std::string& failure : failures) {
    if (!failure.empty()) throw std::runtime_error(failure);
  }
  return lines;
}

}  // namespace
}  // namespace orzu::bench

int main(int argc, char** argv) {
  CLI::App app{"The answers of the approximate look-up of long misspellings, one line each"};
  std::string database;
  std::size_t count = 3000;
  uint64_t seed = 1;
  int threads = 4;
  app.add_option("--db", database, "the dictionary")->required();
  app.add_option("--count", count, "how many misspellings")->check(CLI::PositiveNumber);
  app.add_option("--seed", seed, "the seed of the drawing");
  app.add_option("--threads", threads, "component objects answering at once")
      ->check(CLI::Range(1, 64));
  CLI11_PARSE(app, argc, argv);
  try {
    const std::vector<std::string> texts = orzu::bench::draw_misspellings(database, count, seed);
    const auto start = std::chrono::steady_clock::now();
    const auto lines = orzu::bench::answer_all(database, texts, threads);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    for (std::size_t i = 0; i < texts.size(); ++i) {
      std::printf("%s\t%zu\t%zu\t%016llx\n", texts[i].c_str(), lines[i].items, lines[i].bytes,
                  static_cast<unsigned long long>(lines[i].digest));
    }
    std::fprintf(stderr, "%zu misspellings answered in %.1f s by %d threads\n", texts.size(),
                 took.count(), threads);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "orzu-trigram-answers: %s\n", error.what());
    return 1;
  }
  return 0;
}
