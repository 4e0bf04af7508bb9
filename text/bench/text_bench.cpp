// Per-call cost of the text work done for every answer: formatting one
// definition body, and the edit distance that the approximate look-up
// computes for every scanned headword.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "text/definition_formatter.h"
#include "text/diacritic_variants.h"
#include "text/edit_distance.h"

namespace orzu {
namespace {

// A body of about 500 bytes in the dictionary's markup: headword markers,
// bold and italic asterisks, a superscript, abbreviations between '#'.
std::string typical_body() {
  std::string body =
      "@CASĂ^2,@ *case,* #s. f.# 1. Clădire destinată locuinței omului, alcătuită din "
      "una sau mai multe încăperi; **locuință**, cămin. ** #Loc. adv.# *La casa omului* = "
      "la locul potrivit. #Expr.# *A fi în casă cu cineva* = a locui împreună. 2. Totalitatea "
      "persoanelor care locuiesc împreună; familie; gospodărie. 3. #Fig.# Neam, dinastie. "
      "4. Încăpere, despărțitură (la dulapuri, cutii); %sertar%. 5. #Reg.# Cameră de locuit. "
      "^{pl.} _{2} – #Lat.# casa.";
  while (body.size() < 500) body += " Ş.";
  return body;
}

// What the engine does to every body with the default options: the markup
// formatted with abbreviations removed and no shortening (the database is
// not read), then the cedilla output form.
void BM_FormatDefinition(benchmark::State& state) {
  const std::string body = typical_body();
  const FormatSettings settings;
  for (auto _ : state) {
    benchmark::DoNotOptimize(apply_output_diacritics(format_markup(body, settings, {}),
                                                     DiacriticForm::cedilla, OutputAlphabet::all));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * body.size()));
}
BENCHMARK(BM_FormatDefinition);

void BM_EditDistanceAscii(benchmark::State& state) {
  const std::string a = "mountain";
  const std::string b = "fountain";
  for (auto _ : state) {
    benchmark::DoNotOptimize(edit_distance(a, b));
  }
}
BENCHMARK(BM_EditDistanceAscii);

void BM_EditDistanceAsciiNoCommonEnds(benchmark::State& state) {
  const std::string a = "kitchens";
  const std::string b = "sittings";
  for (auto _ : state) {
    benchmark::DoNotOptimize(edit_distance(a, b));
  }
}
BENCHMARK(BM_EditDistanceAsciiNoCommonEnds);

void BM_EditDistanceRomanian(benchmark::State& state) {
  const std::string a = "școlăriț";
  const std::string b = "ştiinţei";
  for (auto _ : state) {
    benchmark::DoNotOptimize(edit_distance(a, b));
  }
}
BENCHMARK(BM_EditDistanceRomanian);

// The SQL function's path: the bound query prepared once, each headword
// measured against it.
void BM_EditDistanceQuery(benchmark::State& state) {
  const EditDistanceQuery query("kitchens");
  const std::string headword = "sittings";
  for (auto _ : state) {
    benchmark::DoNotOptimize(query.distance_to(headword));
  }
}
BENCHMARK(BM_EditDistanceQuery);

// The approximate scan: a four-letter query measured against headwords of
// every length, as the scan meets them (ASCII forms of 2 to 16 letters).
void BM_EditDistanceQueryOverForms(benchmark::State& state) {
  const EditDistanceQuery query("cqsa");
  std::vector<std::string> forms;
  uint32_t seed = 1;
  for (int i = 0; i < 4096; ++i) {
    std::string form;
    seed = seed * 1103515245 + 12345;
    const std::size_t length = 2 + (seed >> 16) % 15;
    for (std::size_t k = 0; k < length; ++k) {
      seed = seed * 1103515245 + 12345;
      form.push_back(static_cast<char>('a' + (seed >> 16) % 26));
    }
    forms.push_back(std::move(form));
  }
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(query.distance_to(forms[i++ & 4095]));
  }
}
BENCHMARK(BM_EditDistanceQueryOverForms);

}  // namespace
}  // namespace orzu

BENCHMARK_MAIN();
