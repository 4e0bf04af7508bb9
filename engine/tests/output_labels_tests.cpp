// OutputLabels: the names in the output form, kept per form, and the store a
// connection keeps.
#include "engine/output_labels.h"

#include <gtest/gtest.h>

#include <string>

#include "testing/fixture_database.h"

namespace orzu {
namespace {

// Each name in each of the six output forms, asked twice and in an order
// that mixes the forms: every answer is the conversion's own.
TEST(OutputLabels, GivesEachFormItsOwnConversion) {
  const std::string names[] = {"Dicționar școlar", "Dicţionar şcolar", "Müller Ñandú", "ascii", "",
                               "\xE9tude"};
  const DiacriticForm forms[] = {DiacriticForm::cedilla, DiacriticForm::comma};
  const OutputAlphabet alphabets[] = {OutputAlphabet::all, OutputAlphabet::romanian,
                                      OutputAlphabet::none};
  OutputLabels labels;
  for (int round = 0; round < 2; ++round) {
    for (const OutputAlphabet alphabet : alphabets) {
      for (const std::string& name : names) {
        for (const DiacriticForm form : forms) {
          SCOPED_TRACE(name);
          EXPECT_EQ(labels.label(name, form, alphabet),
                    apply_output_diacritics(name, form, alphabet));
        }
      }
    }
  }
}

// Past its bound the store starts again, and still answers right.
TEST(OutputLabels, KeepsAnsweringPastItsBound) {
  OutputLabels labels;
  for (std::size_t i = 0; i < 2 * kMaxOutputLabels + 3; ++i) {
    const std::string name = "ș" + std::to_string(i % (kMaxOutputLabels + 1));
    ASSERT_EQ(labels.label(name, DiacriticForm::cedilla, OutputAlphabet::all),
              "ş" + std::to_string(i % (kMaxOutputLabels + 1)));
  }
}

// One store per connection, made on first use and gone with the connection.
TEST(OutputLabels, OneStorePerConnection) {
  test::FixtureDatabase first;
  test::FixtureDatabase second;
  OutputLabels* kept = OutputLabels::kept_by(first.connection());
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(OutputLabels::kept_by(first.connection()), kept);
  EXPECT_NE(OutputLabels::kept_by(second.connection()), kept);
  EXPECT_EQ(kept->label("ț", DiacriticForm::cedilla, OutputAlphabet::all), "ţ");
}

}  // namespace
}  // namespace orzu
