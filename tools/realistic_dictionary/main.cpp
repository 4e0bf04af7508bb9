// orzu-generate-dictionary: builds a dictionary database of realistic size
// from the Romanian hunspell word list, for the benchmarks.
//
//   orzu-generate-dictionary --out FILE [--seed N] [--scale FRACTION] ...
//
// See --help. The expanded word list is cached (by default in the build
// tree), so only the first run calls unmunch.
#include <CLI/CLI.hpp>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>

#include "tools/dictionary_builder/dictionary_writer.h"
#include "tools/realistic_dictionary/lexicon.h"
#include "tools/realistic_dictionary/realistic_dictionary.h"
#include "tools/realistic_dictionary/word_list.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct CommandLine {
  fs::path out;
  uint64_t seed = 1;
  double scale = 1.0;
  orzu::realistic::WordListSource word_list = orzu::realistic::romanian_word_list();
  fs::path word_list_cache = orzu::realistic::romanian_word_list_cache();
  bool no_trigram = false;
  bool no_neighbours = false;
  bool no_trigram_postings = false;
  bool force = false;
  bool quiet = false;
};

class Progress {
 public:
  explicit Progress(bool quiet) : quiet_(quiet) {}

  void say(const std::string& line) const {
    if (quiet_) return;
    const double seconds = std::chrono::duration<double>(Clock::now() - start_).count();
    std::fprintf(stderr, "[%7.1f s] %s\n", seconds, line.c_str());
  }

  void builder_phase(const orzu::builder::BuildProgress& progress) {
    if (quiet_ || progress.phase == last_phase_) return;
    last_phase_ = std::string(progress.phase);
    say("builder: " + last_phase_);
  }

 private:
  bool quiet_;
  Clock::time_point start_ = Clock::now();
  std::string last_phase_;
};

int run(const CommandLine& options) {
  Progress progress(options.quiet);
  if (fs::exists(options.out) && !options.force) {
    std::cerr << "orzu-generate-dictionary: " << options.out.string()
              << " exists (use --force to replace it)\n";
    return 1;
  }

  progress.say("word list from " + options.word_list.dic.string());
  const orzu::realistic::WordList words =
      orzu::realistic::load_word_list(options.word_list, options.word_list_cache);
  const orzu::realistic::Lexicon lexicon = orzu::realistic::make_lexicon(words, options.scale);
  if (lexicon.empty()) {
    std::cerr << "orzu-generate-dictionary: the scale leaves no lexeme\n";
    return 1;
  }
  progress.say(std::to_string(words.size()) + " stems, " + std::to_string(lexicon.size()) +
               " kept");

  // Written under a temporary name and renamed once complete, so a
  // dictionary at the output path is always a finished one.
  const fs::path partial = options.out.string() + ".partial";
  fs::remove(partial);
  orzu::builder::BuildOptions build_options;
  build_options.trigram_index = !options.no_trigram;
  build_options.neighbour_table = !options.no_neighbours;
  build_options.trigram_postings = !options.no_trigram_postings;
  build_options.progress = [&progress](const orzu::builder::BuildProgress& p) {
    progress.builder_phase(p);
  };
  orzu::builder::BuildCounts counts;
  {
    orzu::builder::DictionaryWriter writer(partial, build_options);
    orzu::realistic::feed_realistic_dictionary(lexicon, {options.seed}, writer);
    progress.say("records written; deriving tables");
    counts = writer.finish();
  }
  fs::rename(partial, options.out);

  std::printf("%s: %s\n", options.out.string().c_str(), orzu::builder::describe(counts).c_str());
  progress.say("done");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  CommandLine options;
  CLI::App app{
      "Builds a dictionary database of realistic size from the Romanian hunspell word list "
      "(expanded with unmunch), with generated definitions. The same seed and scale always "
      "give the same dictionary."};
  app.add_option("--out", options.out, "database file to write")->required();
  app.add_option("--seed", options.seed, "seed of the generated content")->capture_default_str();
  app.add_option("--scale", options.scale, "share of the stems to keep, above 0 and at most 1")
      ->check(CLI::Range(1e-6, 1.0))
      ->capture_default_str();
  app.add_option("--dic", options.word_list.dic, "hunspell .dic file")->capture_default_str();
  app.add_option("--aff", options.word_list.aff, "hunspell .aff file")->capture_default_str();
  app.add_option("--word-list-cache", options.word_list_cache,
                 "where the expanded word list is kept between runs (empty: no cache)")
      ->capture_default_str();
  app.add_option("--unmunch", options.word_list.unmunch_program, "the unmunch program")
      ->capture_default_str();
  app.add_flag("--no-trigram", options.no_trigram, "leave out the trigram index");
  app.add_flag("--no-neighbours", options.no_neighbours,
               "leave out the neighbour table of the short forms");
  app.add_flag("--no-trigram-postings", options.no_trigram_postings,
               "leave out the posting lists of the trigram index");
  app.add_flag("--force", options.force, "replace an existing output file");
  app.add_flag("--quiet", options.quiet, "no progress lines");
  CLI11_PARSE(app, argc, argv);

  try {
    return run(options);
  } catch (const std::exception& error) {
    std::cerr << "orzu-generate-dictionary: " << error.what() << '\n';
    return 1;
  }
}
