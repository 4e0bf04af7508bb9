#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "requests/argument.h"

namespace orzu {
namespace {

// A value whose conversions all fail, like a VARIANT that VariantChangeType
// cannot convert.
Argument unconvertible() { return Argument::other({}); }

TEST(ArgumentReaders, AbsentAndMissingPositionsTakeTheirDefaults) {
  const std::vector<Argument> arguments = {Argument::absent()};
  for (const Argument* argument : {argument_at(arguments, 0), argument_at(arguments, 1)}) {
    EXPECT_EQ(variant_to_int(argument, 140), 140);
    EXPECT_EQ(variant_to_utf8(argument, "sedila"), "sedila");
    EXPECT_FALSE(variant_to_bool(argument));
  }
  EXPECT_EQ(argument_at(arguments, 1), nullptr);
}

TEST(ArgumentReaders, EachKindIsReadOrConvertedOrDefaulted) {
  struct Case {
    const char* name;
    Argument argument;
    int32_t as_int;  // default 77
    bool as_bool;
    std::string as_text;  // default "dflt"
  };
  const Case cases[] = {
      {"integer", Argument::integer(-12), -12, true, "-12"},
      {"zero", Argument::integer(0), 0, false, "0"},
      {"true", Argument::boolean(true), -1, true, "-1"},
      {"false", Argument::boolean(false), 0, false, "0"},
      {"number text", Argument::text(" 42 "), 42, true, " 42 "},
      {"signed text", Argument::text("+7"), 7, true, "+7"},
      {"word true", Argument::text("True"), 77, true, "True"},
      {"word false", Argument::text("FALSE"), 77, false, "FALSE"},
      {"fraction", Argument::text("0.5"), 77, true, "0.5"},
      {"zero fraction", Argument::text("-0.0"), 77, false, "-0.0"},
      {"word", Argument::text("exact_match"), 77, false, "exact_match"},
      {"empty text", Argument::text(""), 77, false, ""},
      {"overflow", Argument::text("2147483648"), 77, true, "2147483648"},
      {"lowest", Argument::text("-2147483648"), INT32_MIN, true, "-2147483648"},
      {"hex", Argument::text("0x10"), 77, false, "0x10"},
      {"double sign", Argument::text("+-5"), 77, false, "+-5"},
      {"unconvertible", unconvertible(), 77, false, "dflt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(variant_to_int(&c.argument, 77), c.as_int);
    EXPECT_EQ(variant_to_bool(&c.argument), c.as_bool);
    EXPECT_EQ(variant_to_utf8(&c.argument, "dflt"), c.as_text);
  }
}

TEST(ArgumentReaders, PlatformConversionsReplaceThePlainRules) {
  // A platform may convert differently from the plain rules (an integer 5
  // that it reads as no boolean and as the text "cinci"); the value of the
  // platform's own kind is still taken unchanged.
  const Argument number = Argument::other({5, std::nullopt, "cinci"});
  EXPECT_EQ(variant_to_int(&number, 0), 5);
  EXPECT_FALSE(variant_to_bool(&number));
  EXPECT_EQ(variant_to_utf8(&number, ""), "cinci");

  const Argument other = Argument::other({std::nullopt, true, std::nullopt});
  EXPECT_EQ(variant_to_int(&other, 140), 140);
  EXPECT_TRUE(variant_to_bool(&other));
  EXPECT_EQ(variant_to_utf8(&other, "all"), "all");
}

TEST(ArgumentReaders, ConversionsSurviveCopiesOfTheArgument) {
  std::vector<Argument> arguments;
  arguments.push_back(Argument::text("12"));
  const std::vector<Argument> copied = arguments;
  arguments.clear();
  EXPECT_EQ(variant_to_int(argument_at(copied, 0), 0), 12);
}

}  // namespace
}  // namespace orzu
