// builder_bench: how long the dictionary writer takes for a dictionary of a
// realistic size, phase by phase.
//
//   builder_bench [LEXEMES [DEFINITIONS]]   (default 320000 lexemes with 7
//                                            forms each, 250000 definitions)
//
// The words are made up from a fixed seed; each definition holds 25 words
// drawn from the forms, so most words find a lexeme. The database is written
// to a temporary file and removed at the end.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <system_error>
#include <vector>

#include "tools/dictionary_builder/dictionary_writer.h"

namespace {

using namespace orzu::builder;
using Clock = std::chrono::steady_clock;

std::string made_up_word(std::mt19937_64& random) {
  static const char* const kLetters[] = {"a", "b", "c", "d", "e", "f", "g", "i",
                                         "l", "m", "n", "o", "p", "r", "s", "t",
                                         "u", "v", "z", "ă", "â", "î", "ș", "ț"};
  std::string word;
  const int length = 3 + static_cast<int>(random() % 7);
  for (int k = 0; k < length; ++k) word += kLetters[random() % std::size(kLetters)];
  return word;
}

class PhaseTimer {
 public:
  void operator()(const BuildProgress& progress) {
    if (progress.phase == phase_) return;
    lap();
    phase_ = std::string(progress.phase);
  }
  void lap() {
    const Clock::time_point now = Clock::now();
    if (!phase_.empty()) {
      std::printf("%-28s %8.2f s\n", phase_.c_str(),
                  std::chrono::duration<double>(now - started_).count());
    }
    started_ = now;
  }
  void start(std::string phase) {
    phase_ = std::move(phase);
    started_ = Clock::now();
  }

 private:
  std::string phase_;
  Clock::time_point started_ = Clock::now();
};

}  // namespace

int main(int argc, char** argv) {
  const long lexemes = argc > 1 ? std::atol(argv[1]) : 320000;
  const long definitions = argc > 2 ? std::atol(argv[2]) : 250000;
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() / "orzu-builder-bench.db";
  std::error_code ignored;
  std::filesystem::remove(path, ignored);

  std::mt19937_64 random(20240601);
  std::vector<std::string> headwords;
  headwords.reserve(lexemes);
  for (long k = 0; k < lexemes; ++k) headwords.push_back(made_up_word(random));
  static const char* const kEndings[] = {"", "a", "ul", "ului", "ele", "ilor", "uri"};

  PhaseTimer timer;
  BuildOptions options;
  options.progress = [&timer](const BuildProgress& progress) { timer(progress); };
  const Clock::time_point started = Clock::now();
  timer.start("writing records");
  BuildCounts counts;
  {
    DictionaryWriter writer(path, options);
    writer.add_source({1, "A", "Sursa A"});
    writer.add_user({1, "u"});
    for (long k = 0; k < lexemes; ++k) {
      LexemeRecord lexeme{k + 1, headwords[k], {}};
      for (const char* ending : kEndings) lexeme.forms.push_back(make_form(headwords[k] + ending));
      writer.add_lexeme(lexeme);
    }
    for (long k = 0; k < definitions; ++k) {
      std::string body = "@X@ #s. f.#";
      for (int w = 0; w < 25; ++w) {
        body += ' ' + headwords[random() % lexemes] + kEndings[random() % std::size(kEndings)];
      }
      writer.add_definition({k + 1, body, 1, 1, {static_cast<int64_t>(random() % lexemes) + 1}});
    }
    counts = writer.finish();
  }
  timer.lap();
  std::printf("%-28s %8.2f s\n", "total",
              std::chrono::duration<double>(Clock::now() - started).count());
  std::printf("%llu forms, %llu definitions, %llu word positions, %llu trigram rows, %llu bytes\n",
              static_cast<unsigned long long>(counts.forms),
              static_cast<unsigned long long>(counts.definitions),
              static_cast<unsigned long long>(counts.word_positions),
              static_cast<unsigned long long>(counts.trigram_rows),
              static_cast<unsigned long long>(std::filesystem::file_size(path)));
  std::filesystem::remove(path, ignored);
  return 0;
}
