/*
 * Checks read_font_spec, which reads a FontSpec from a JsonValue given either as an object keyed
 * by field name or as a positional array. Failures must come back with exact error texts. The
 * table pairs each JSON input with either the expected spec or the expected message. The second
 * test builds values directly so that the size is held as a signed integer rather than an unsigned
 * one.
 */
#include <gtest/gtest.h>

#include "app/glyph_service/font_spec_reader.hpp"

namespace quorath {
namespace {

using Result = std::expected<FontSpec, std::string>;

// The defaults match what an object may leave out: bold and italic false, and antialias Off.
Result ok(std::string family, std::uint32_t size, bool bold = false, bool italic = false,
          Antialias antialias = Antialias::Off) {
  return FontSpec{std::move(family), size, bold, italic, antialias};
}
Result error(std::string text) {
  return std::unexpected(std::move(text));
}

TEST(ReadFontSpec, AcceptsObjectsAndArraysAndRefusesWithTheReadersTexts) {
  // The cases pin these rules. Optional fields default, and unknown keys such as extra are
  // ignored. antialias is a lowercase name or a map with exactly one known key whose value is
  // null. sizePx takes the whole range 0 to 4294967295, but refuses floats even when they are
  // integral, negatives, 4294967296 and strings. Arrays need at least family and size, take up to
  // five elements in field order, and refuse a sixth.
  const struct {
    const char* json;
    Result expected;
  } cases[] = {
      {R"({"family":"A","sizePx":16})", ok("A", 16)},
      {R"({"family":"A","sizePx":16,"bold":true,"italic":true,"antialias":"lcd","extra":[1]})",
       ok("A", 16, true, true, Antialias::Lcd)},
      {R"({"family":"A","sizePx":4294967295,"antialias":{"gray":null}})",
       ok("A", 4294967295u, false, false, Antialias::Gray)},
      {R"({"family":"","sizePx":0})", ok("", 0)},
      {R"(["quorath mono",16])", ok("quorath mono", 16)},
      {R"(["A",16,true])", ok("A", 16, true)},
      {R"(["A",16,false,true,"gray"])", ok("A", 16, false, true, Antialias::Gray)},
      {R"({"sizePx":16})", error("missing field `family`")},
      {R"({"family":"A"})", error("missing field `sizePx`")},
      {R"({"family":"A","sizePx":16.0})", error("invalid type: floating point `16.0`, expected u32")},
      {R"({"family":"A","sizePx":1.6e1})", error("invalid type: floating point `16.0`, expected u32")},
      {R"({"family":"A","sizePx":-1})", error("invalid value: integer `-1`, expected u32")},
      {R"({"family":"A","sizePx":4294967296})", error("invalid value: integer `4294967296`, expected u32")},
      {R"({"family":"A","sizePx":"16"})", error("invalid type: string \"16\", expected u32")},
      {R"({"family":7,"sizePx":16})", error("invalid type: integer `7`, expected a string")},
      {R"({"family":"A","sizePx":16,"bold":1})", error("invalid type: integer `1`, expected a boolean")},
      {R"({"family":"A","sizePx":16,"italic":null})", error("invalid type: null, expected a boolean")},
      {R"({"family":"A","sizePx":16,"antialias":"GRAY"})",
       error("unknown variant `GRAY`, expected one of `off`, `gray`, `lcd`")},
      {R"({"family":"A","sizePx":16,"antialias":{"grey":null}})",
       error("unknown variant `grey`, expected one of `off`, `gray`, `lcd`")},
      {R"({"family":"A","sizePx":16,"antialias":{"gray":1}})",
       error("invalid type: map, expected enum Antialias")},
      {R"({"family":"A","sizePx":16,"antialias":{"gray":null,"off":null}})",
       error("invalid type: map, expected enum Antialias")},
      {R"({"family":"A","sizePx":16,"antialias":3})",
       error("invalid type: integer `3`, expected enum Antialias")},
      {R"([])", error("invalid length 0, expected struct FontSpec with 5 elements")},
      {R"(["A"])", error("invalid length 1, expected struct FontSpec with 5 elements")},
      {R"(["A",16,false,false,"off",1])", error("invalid length 6, expected fewer elements in array")},
      {R"(["A",-3])", error("invalid value: integer `-3`, expected u32")},
      {R"([16,"A"])", error("invalid type: integer `16`, expected a string")},
      {R"("A")", error("invalid type: string \"A\", expected struct FontSpec")},
      {R"(16)", error("invalid type: integer `16`, expected struct FontSpec")},
      {R"(null)", error("invalid type: null, expected struct FontSpec")},
      {R"(true)", error("invalid type: boolean `true`, expected struct FontSpec")},
  };
  // Each JSON text is parsed first, so only reading errors are tested. The input text is printed
  // on a mismatch.
  for (const auto& c : cases) EXPECT_EQ(read_font_spec(JsonValue::parse(c.json)), c.expected) << c.json;
}

TEST(ReadFontSpec, SizesHeldAsSignedNumbersAreReadByValue) {
  const JsonValue signed_size{{"family", "A"}, {"sizePx", std::int64_t{16}}};
  // This guards the premise: the size really is held as signed, not unsigned.
  ASSERT_TRUE(signed_size["sizePx"].is_number_integer() && !signed_size["sizePx"].is_number_unsigned());
  EXPECT_EQ(read_font_spec(signed_size), ok("A", 16));
  // Negative and over-range signed values get the same texts as parsed numbers, for example 1 <<
  // 32 reads as 4294967296.
  EXPECT_EQ(read_font_spec(JsonValue{{"family", "A"}, {"sizePx", std::int64_t{-16}}}),
            error("invalid value: integer `-16`, expected u32"));
  EXPECT_EQ(read_font_spec(JsonValue{{"family", "A"}, {"sizePx", std::int64_t{1} << 32}}),
            error("invalid value: integer `4294967296`, expected u32"));
}

} // namespace
} // namespace quorath
