// The labels of the thesaurus: the part of speech of each meaning and the
// usage labels in parentheses before a synonym ('(înv. și reg.) nalbant').
//
// In the dictionary each becomes an abbreviation of the source, marked
// '#...#' in the bodies, so that the three abbreviation modes of a look-up
// read well: as written ("înv. și reg."), expanded ("învechit și regional")
// or left out. A usage label is recognised only when every word of it is in
// the label vocabulary: an abbreviation that expands ('înv.', 'Transilv.',
// 'MED.'), a label word that stands for itself ('rar', 'franțuzism',
// 'glumeț') or a connecting word ('și', 'prin', 'în', 'mai ales'), with at
// least one word that is not a connecting one. Anything else in parentheses
// ('(se)', '(Allium vineale)', an example of use) is not a label and stays
// part of the synonym's text.
//
// Pure functions over fixed tables; safe on any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace orzu::thesaurus {

struct PartOfSpeech {
  std::string_view abbreviation;  // as marked in the bodies: "adj."
  std::string_view description;   // "adjectiv"
};

// The part of speech that a meaning's first field names ('(subst)', 'adj',
// 's', 'vb', the misspelt 'adi'), or nothing. `field` is the field's first
// word without its parentheses.
std::optional<PartOfSpeech> part_of_speech(std::string_view word);

// A usage label in its written form, blanks collapsed: nothing when the text
// is not a label. "Tran-silv." is read as "Transilv." (a print hyphen), and
// the misspellings 'si', 'pop' and 'fam' as 'și', 'pop.' and 'fam.'.
struct UsageLabel {
  std::string abbreviation;  // "înv. și reg."
  std::string description;   // "învechit și regional"
};
std::optional<UsageLabel> usage_label(std::string_view text);

// True for text in parentheses that holds only connecting words ('(la    )',
// '(mai ales la)'): a label whose real words were lost in print.
bool is_broken_label(std::string_view text);

}  // namespace orzu::thesaurus
