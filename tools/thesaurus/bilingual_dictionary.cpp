/*
 * Builds one entry per Romanian lemma and part of speech from the listing of a bilingual
 * transducer. Each pair is split into lemma and tags on both sides, filtered by its Romanian side,
 * and merged into the entry that an index map finds. Entries and their equivalents keep the order
 * in which the listing first gives them.
 */
#include "tools/thesaurus/bilingual_dictionary.h"

#include <algorithm>
#include <map>
#include <optional>

#include "text/letters.h"
#include "tools/dictionary_builder/dictionary_records.h"
#include "tools/thesaurus/analyser_forms.h"
#include "tools/thesaurus/transducer_listing.h"

namespace orzu::thesaurus {
namespace {

// The part of speech of a tag of the bilingual dictionary, through the names
// that the thesaurus's first fields use.
std::optional<PartOfSpeech> part_of_speech_of_tag(std::string_view tag) {
  // Nouns and adjectives share the class nominal, so they are told apart by tag before the class
  // is asked for.
  if (tag == "n") return part_of_speech("subst");
  if (tag == "adj") return part_of_speech("adj");
  const std::optional<WordClass> word_class = word_class_of_tag(tag);
  if (!word_class) return std::nullopt;
  switch (*word_class) {
    case WordClass::verb:
      return part_of_speech("verb");
    case WordClass::adverb:
      return part_of_speech("adv");
    case WordClass::pronoun:
      return part_of_speech("pron");
    case WordClass::preposition:
      return part_of_speech("prep");
    case WordClass::conjunction:
      return part_of_speech("conj");
    case WordClass::numeral:
      return part_of_speech("num");
    case WordClass::interjection:
      return part_of_speech("interj");
    // Not reached with the present tag table, whose nominal tags are the two answered above.
    case WordClass::nominal:
      break;
  }
  return std::nullopt;
}

// Turns "quedar# de piedra" into "quedar de piedra"; the blank after the mark stays.
std::string without_hashes(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c != '#') out += c;
  }
  return out;
}

}  // namespace

std::vector<BilingualEntry> read_bilingual_dictionary(std::string_view listing,
                                                      BilingualCounts& counts) {
  std::vector<BilingualEntry> entries;
  // Holds positions and not pointers, because entries moves its elements as it grows.
  std::map<std::pair<std::string, std::string_view>, std::size_t> entry_of;
  // Refuses nothing, so that phrases reach add_pair and are counted there.
  const auto follow_all = [](std::string_view, std::string_view) { return true; };
  const auto add_pair = [&](const std::string& romanian, const std::string& spanish) {
    ++counts.pairs;
    const std::optional<Analysis> source = split_analysis(romanian);
    const std::optional<Analysis> target = split_analysis(spanish);
    // A missing tag or an empty lemma on either side is enough to leave the pair out.
    if (!source || !target) {
      ++counts.other_classes;
      return;
    }
    // Tests the Romanian side alone; a Spanish phrase is a valid equivalent.
    if (!is_one_word(source->lemma)) {
      ++counts.phrases;
      return;
    }
    if (source->first_tag == "np" || to_lower_text(source->lemma) != source->lemma) {
      ++counts.names;
      return;
    }
    const std::optional<PartOfSpeech> part = part_of_speech_of_tag(source->first_tag);
    if (!part) {
      ++counts.other_classes;
      return;
    }
    std::string lemma = builder::canonical_word(source->lemma);
    // The size is the position that a new entry will take. For a known key the emplace changes
    // nothing and found leads to the earlier entry. The key has its own copy of the lemma, which
    // can then be moved.
    const auto [found, added] =
        entry_of.emplace(std::make_pair(lemma, part->abbreviation), entries.size());
    if (added) entries.push_back(BilingualEntry{std::move(lemma), *part, {}});
    std::vector<std::string>& equivalents = entries[found->second].equivalents;
    std::string equivalent = without_hashes(target->lemma);
    // Compared after the marks are gone, so two spellings that differ just in '#' count as one.
    if (std::find(equivalents.begin(), equivalents.end(), equivalent) == equivalents.end()) {
      equivalents.push_back(std::move(equivalent));
    }
  };
  for_each_path(listing, follow_all, add_pair);
  counts.entries = entries.size();
  return entries;
}

}  // namespace orzu::thesaurus
