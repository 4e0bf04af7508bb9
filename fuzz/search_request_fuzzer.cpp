// A whole `search` request on the demo dictionary, with fuzzed text and
// option values, through the requests layer as both shells call it.
//
// Input: two flags (the unfiltered entry, which lets the engine's explicit
// query forms through; a dictionary-list request as well), then for each of the 18 option
// positions a kind (absent, integer, boolean, one of the field's accepted
// words, any text, an unreadable value) and its value, then the query text.
// Every answer must be an ordinary one: results ending in a blank line and
// composed of the answer's items, or the exact not-found or no-text message; no exception (on the
// demo dictionary every statement compiles). A request that finds is run again in the other
// diacritic form, whose answer must differ only in the s and t letters. The dictionary list is
// asked for with the same output forms.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "database/database_state.h"
#include "engine/search_options.h"
#include "fuzz/fuzz_check.h"
#include "requests/argument_positions.h"
#include "requests/messages.h"
#include "requests/requests.h"
#include "text/diacritic_variants.h"

namespace {

using namespace orzu;

constexpr std::size_t kMaxTextBytes = 300;
constexpr std::size_t kAlphabetPosition = 8;
constexpr std::size_t kDiacriticFormPosition = 15;
static_assert(kSearchOptionFields[kAlphabetPosition - 1].name == "alphabet");
static_assert(kSearchOptionFields[kDiacriticFormPosition - 1].name == "diacritic_form");

DatabaseState& demo_dictionary() {
  static DatabaseState state([] { return std::u16string(ORZU_DEMO_DICTIONARY_UTF16); });
  return state;
}

Argument fuzzed_option(FuzzedDataProvider& input, const SearchOptionField& field) {
  switch (input.ConsumeIntegralInRange(0, 5)) {
    case 0:
      return Argument::absent();
    case 1: {
      // Mostly small values, where the corrections lie; sometimes any.
      const bool small = input.ConsumeBool();
      return Argument::integer(small ? input.ConsumeIntegralInRange<int32_t>(-3, 500)
                                     : input.ConsumeIntegral<int32_t>());
    }
    case 2:
      return Argument::boolean(input.ConsumeBool());
    case 3:
      if (!field.accepted_words.empty()) {
        const std::size_t k =
            input.ConsumeIntegralInRange<std::size_t>(0, field.accepted_words.size() - 1);
        return Argument::text(std::string(field.accepted_words[k]));
      }
      return Argument::text(std::to_string(input.ConsumeIntegralInRange(-5, 300)));
    case 4:
      return Argument::text(input.ConsumeRandomLengthString(16));
    default:
      return Argument::other({});  // a value no reader can convert
  }
}

void check_ordinary(const Answer& answer) {
  switch (answer.outcome) {
    case Outcome::found:
      fuzz::check(answer.text.size() >= 2 && answer.text.ends_with("\n\n"),
                  "results that do not end in a blank line", answer.text);
      fuzz::check_equal("the text composed of the answer's items",
                        compose_answer(answer.definitions), answer.text);
      fuzz::check(answer.sources.empty(), "a search answer with sources", answer.text);
      break;
    case Outcome::nothing_found:
      fuzz::check(answer.text == kWordNotFoundMessage || answer.text == kTextNotFoundMessage,
                  "a not-found answer with another text", answer.text);
      break;
    case Outcome::no_text:
      fuzz::check_equal("the no-text answer", answer.text, kEmptyTextMessage);
      break;
    case Outcome::database_unavailable:
      fuzz::fail("the demo dictionary did not open", answer.text, "");
  }
}

Answer run(bool unfiltered, const std::vector<Argument>& arguments) {
  try {
    return unfiltered ? unfiltered_search_request(demo_dictionary(), arguments)
                      : search_request(demo_dictionary(), arguments);
  } catch (const std::exception& error) {
    fuzz::fail("an internal error on the demo dictionary", error.what(), "");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  const bool unfiltered = input.ConsumeBool();
  const bool also_list = input.ConsumeBool();
  std::vector<Argument> arguments(kSearchPositions);
  for (const SearchOptionField& field : kSearchOptionFields) {
    arguments[search_position(field)] = fuzzed_option(input, field);
  }
  std::string text = input.ConsumeRemainingBytesAsString();
  if (text.size() > kMaxTextBytes) text.resize(kMaxTextBytes);
  arguments[kSearchTextPosition] = Argument::text(text);

  arguments[kDiacriticFormPosition] = Argument::text("sedila");
  const Answer cedilla = run(unfiltered, arguments);
  check_ordinary(cedilla);
  if (cedilla.outcome == Outcome::found) {
    arguments[kDiacriticFormPosition] = Argument::text("comma");
    const Answer comma = run(unfiltered, arguments);
    fuzz::check(comma.outcome == Outcome::found, "the diacritic form changed the outcome",
                comma.text);
    fuzz::check_equal("the comma form of the answer", comma.text,
                      cedilla_to_comma_keeping_other_bytes(cedilla.text));
  }
  if (!also_list) return 0;

  const std::vector<Argument> list_arguments = {arguments[kAlphabetPosition],
                                                arguments[kDiacriticFormPosition]};
  try {
    const Answer list = dictionary_list_request(demo_dictionary(), list_arguments);
    fuzz::check(list.outcome == Outcome::found && !list.text.empty(), "an empty dictionary list",
                list.text);
    fuzz::check_equal("the list composed of the answer's sources",
                      compose_source_list(list.sources), list.text);
  } catch (const std::exception& error) {
    fuzz::fail("an internal error listing the dictionaries", error.what(), "");
  }
  return 0;
}
