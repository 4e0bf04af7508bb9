// orzu-thesaurus: writes the dictionary text of the Romanian thesaurus of
// mythes-ro, with the inflected forms of hunspell-ro, for orzu-build; with
// the listings of apertium-es-ro's transducers, also the analyser's forms and
// the Romanian-Spanish dictionary as a second source.
//
//   orzu-thesaurus -o sinonime.orzu.txt [--thesaurus FILE] [--dic FILE] ...
//                  [--analyser-listing FILE] [--bilingual-listing FILE]
//
// The summary of the clean-up goes to standard error. Exit status: 0 done,
// 1 an input could not be read or the output written, 2 a usage error.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tools/realistic_dictionary/word_list.h"
#include "tools/thesaurus/command_main.h"
#include "tools/thesaurus/thesaurus_dictionary.h"
#include "tools/thesaurus/thesaurus_file.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct CommandLine {
  std::string output;
  std::string thesaurus = "/usr/share/mythes/th_ro_RO_v2.dat";
  orzu::realistic::WordListSource word_list = orzu::realistic::romanian_word_list();
  fs::path word_list_cache = orzu::realistic::romanian_word_list_cache();
  std::string analyser_listing;   // empty: no analyser
  std::string bilingual_listing;  // empty: no second source
  bool quiet = false;
};

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

int run(const CommandLine& command) {
  const auto start = Clock::now();
  const orzu::thesaurus::Thesaurus thesaurus = orzu::thesaurus::read_thesaurus(
      orzu::thesaurus::read_whole_file(command.thesaurus), command.thesaurus);
  const orzu::realistic::WordList words =
      orzu::realistic::load_word_list(command.word_list, command.word_list_cache);
  orzu::thesaurus::AnalyserCounts analyser_counts;
  orzu::thesaurus::AnalyserForms analyser;
  orzu::thesaurus::BilingualCounts bilingual_counts;
  std::vector<orzu::thesaurus::BilingualEntry> bilingual;
  orzu::thesaurus::FurtherSources further;
  if (!command.analyser_listing.empty()) {
    analyser = orzu::thesaurus::read_analyser_forms(
        orzu::thesaurus::read_whole_file(command.analyser_listing), analyser_counts);
    further.analyser = &analyser;
  }
  if (!command.bilingual_listing.empty()) {
    bilingual = orzu::thesaurus::read_bilingual_dictionary(
        orzu::thesaurus::read_whole_file(command.bilingual_listing), bilingual_counts);
    further.bilingual = &bilingual;
  }
  orzu::thesaurus::ConvertedDictionary dictionary =
      orzu::thesaurus::convert_thesaurus(thesaurus, words, further);
  dictionary.counts.analyser = analyser_counts;
  dictionary.counts.bilingual = bilingual_counts;

  // Written under a temporary name and renamed once complete.
  const fs::path output = command.output;
  fs::path partial = output;
  partial += ".partial";
  {
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    if (out) orzu::thesaurus::write_dictionary_text(dictionary, out);
    out.close();
    if (!out) {
      std::error_code ignored;
      fs::remove(partial, ignored);
      std::fprintf(stderr, "orzu-thesaurus: cannot write %s\n", partial.c_str());
      return 1;
    }
  }
  fs::rename(partial, output);
  if (!command.quiet) {
    std::fprintf(stderr, "orzu-thesaurus: %s from %s and %s\n%sin %.1f s\n", command.output.c_str(),
                 command.thesaurus.c_str(), command.word_list.dic.c_str(),
                 orzu::thesaurus::describe(dictionary.counts).c_str(), seconds_since(start));
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  CommandLine command;
  CLI::App app(
      "Writes the Romanian thesaurus of mythes-ro as a Velmora ORZU dictionary text (one source, "
      "\"Dicționar de sinonime\"), each headword with its inflected forms from hunspell-ro "
      "(expanded with unmunch), for orzu-build. The data is GPL-2+: never commit the output.",
      "orzu-thesaurus");
  app.allow_windows_style_options(false);
  app.add_option("-o,--output", command.output, "the dictionary text to write")
      ->required()
      ->type_name("FILE");
  app.add_option("--thesaurus", command.thesaurus, "the mythes .dat file")->capture_default_str();
  app.add_option("--dic", command.word_list.dic, "hunspell .dic file")->capture_default_str();
  app.add_option("--aff", command.word_list.aff, "hunspell .aff file")->capture_default_str();
  app.add_option("--word-list-cache", command.word_list_cache,
                 "where the expanded word list is kept between runs (empty: no cache)")
      ->capture_default_str();
  app.add_option("--unmunch", command.word_list.unmunch_program, "the unmunch program")
      ->capture_default_str();
  app.add_option("--analyser-listing", command.analyser_listing,
                 "the Romanian analyser of apertium-es-ro as lt-print lists it "
                 "(ro-es.automorf.bin): its forms join the lexemes")
      ->type_name("FILE");
  app.add_option("--bilingual-listing", command.bilingual_listing,
                 "the Romanian-Spanish dictionary of apertium-es-ro as lt-print lists it "
                 "(ro-es.autobil.bin): a second source")
      ->type_name("FILE");
  app.add_flag("-q,--quiet", command.quiet, "no summary");
  return orzu::thesaurus::parse_and_run(app, argc, argv, "orzu-thesaurus",
                                        [&command] { return run(command); });
}
