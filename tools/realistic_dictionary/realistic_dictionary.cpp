#include "tools/realistic_dictionary/realistic_dictionary.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <string>
#include <vector>

#include "tools/realistic_dictionary/definition_writer.h"
#include "tools/realistic_dictionary/random.h"
#include "tools/realistic_dictionary/sources.h"

namespace orzu::realistic {
namespace {

// Labels of the independent random streams.
enum Stream : uint64_t { kSources = 1, kUsers, kWordOrder, kDefinitions };

constexpr int kUserCount = 400;

// How many definitions a lexeme has: mostly one, now and then several
// (mean about 1.31).
constexpr std::array<double, 6> kDefinitionCountWeights{0.80, 0.13, 0.045, 0.015, 0.007, 0.003};

constexpr std::array<const char*, 24> kUserNames{
    "ana",    "bogdan", "cristina", "dan",     "elena",    "florin", "gabriela", "horia",
    "ioana",  "laur",   "maria",    "mihai",   "nicoleta", "ovidiu", "paula",    "radu",
    "sorina", "tudor",  "valentin", "zamfira", "corina",   "emil",   "irina",    "vlad"};

struct PendingDefinition {
  int32_t source_id;
  std::string body;
  int64_t user_id;
  std::vector<int64_t> lexeme_ids;
};

void add_sources(const std::vector<GeneratedSource>& sources, builder::DictionaryWriter& writer) {
  for (const GeneratedSource& source : sources) {
    writer.add_source({source.id, source.shortname, source.name});
    for (const AbbreviationEntry& entry : source.abbreviations) {
      writer.add_abbreviation({source.id, entry.abbrev, entry.description});
    }
  }
}

void add_users(SeededRandom random, builder::DictionaryWriter& writer) {
  for (int id = 1; id <= kUserCount; ++id) {
    std::string name = kUserNames[random.below(kUserNames.size())];
    name += random.chance(0.5) ? "." : "_";
    name += std::to_string(random.between(1, 999));
    writer.add_user({id, std::move(name)});
  }
}

void add_lexemes(const Lexicon& lexicon, builder::DictionaryWriter& writer) {
  builder::LexemeRecord record;
  for (const LexemeEntry& lexeme : lexicon) {
    record.id = lexeme.id;
    record.headword = lexeme.headword;
    record.forms.clear();
    for (const LexemeForm& form : lexeme.forms) {
      record.forms.push_back({form.inflection, form.inflection_dia});
    }
    writer.add_lexeme(record);
  }
}

// Distinct sources for the definitions of one lexeme, by weight.
std::vector<std::size_t> choose_sources(const WeightedChoice& by_weight, std::size_t count,
                                        SeededRandom& random) {
  std::vector<std::size_t> chosen;
  for (int attempt = 0; chosen.size() < count && attempt < 64; ++attempt) {
    const std::size_t source = by_weight.draw(random);
    if (std::find(chosen.begin(), chosen.end(), source) == chosen.end()) chosen.push_back(source);
  }
  return chosen;
}

std::vector<PendingDefinition> write_definitions(const Lexicon& lexicon,
                                                 const std::vector<GeneratedSource>& sources,
                                                 const GeneratorOptions& options) {
  const SeededRandom root(options.seed);
  const DefinitionWriter writer(lexicon, sources, root.fork(kWordOrder).next());
  std::vector<double> source_weights;
  for (const GeneratedSource& source : sources) source_weights.push_back(source.weight);
  const WeightedChoice by_weight(source_weights);
  const WeightedChoice definition_count(kDefinitionCountWeights);
  const WeightedChoice user_choice(zipf_weights(kUserCount, 1.1));
  const SeededRandom definitions_stream = root.fork(kDefinitions);

  std::vector<PendingDefinition> pending;
  pending.reserve(lexicon.size() * 4 / 3);
  for (std::size_t index = 0; index < lexicon.size(); ++index) {
    // Each lexeme draws from its own stream: its definitions do not depend
    // on how many numbers the lexemes before it used.
    SeededRandom random = definitions_stream.fork(static_cast<uint64_t>(lexicon[index].id));
    const std::size_t count = definition_count.draw(random) + 1;
    for (std::size_t source_index : choose_sources(by_weight, count, random)) {
      const GeneratedSource& source = sources[source_index];
      PendingDefinition definition{source.id,
                                   writer.write(lexicon[index], source, random),
                                   static_cast<int64_t>(user_choice.draw(random)) + 1,
                                   {lexicon[index].id}};
      // A variant spelling or a derived word defined in the same entry.
      if (random.chance(0.02) && lexicon.size() > 1) {
        const std::size_t other = index + 1 < lexicon.size() ? index + 1 : index - 1;
        definition.lexeme_ids.push_back(lexicon[other].id);
      }
      pending.push_back(std::move(definition));
    }
  }
  std::stable_sort(pending.begin(), pending.end(),
                   [](const PendingDefinition& a, const PendingDefinition& b) {
                     return a.source_id < b.source_id;
                   });
  return pending;
}

}  // namespace

void feed_realistic_dictionary(const Lexicon& lexicon, const GeneratorOptions& options,
                               builder::DictionaryWriter& writer) {
  assert(!lexicon.empty());
  const SeededRandom root(options.seed);
  const std::vector<GeneratedSource> sources = make_sources(root.fork(kSources));
  add_sources(sources, writer);
  add_users(root.fork(kUsers), writer);
  add_lexemes(lexicon, writer);

  std::vector<PendingDefinition> definitions = write_definitions(lexicon, sources, options);
  builder::DefinitionRecord record;
  int64_t next_id = 1;
  for (PendingDefinition& definition : definitions) {
    record.id = next_id++;
    record.body = std::move(definition.body);
    record.source_id = definition.source_id;
    record.user_id = definition.user_id;
    record.lexeme_ids = std::move(definition.lexeme_ids);
    writer.add_definition(record);
  }
}

}  // namespace orzu::realistic
