/*
 * Checks the quick JSON reader against the library's full parser and the compact writer against
 * the library's dump. For each text, the quick reader either declines it or gives a value equal in
 * content, type and dumped text to the full reader's. Going by the cases, the quick reader takes
 * whole numbers within the signed and unsigned 64-bit ranges and nesting up to 128 levels, and
 * declines fractions, exponents, negative zero and surrogate escapes.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/connection_event.hpp"
#include "core/json_fast_reader.hpp"

namespace quorath {
namespace {

// Whatever the quick reader accepts, the full reader accepts with the same value; what it
// declines is left to the full reader, whose verdict stands.
TEST(GmcpJsonReader, AgreesWithTheFullReader) {
  struct Case {
    std::string text;
    bool quick; // the quick reader answers itself
  };
  // Declining is not failing: a text marked false may still be valid JSON, as 1.5 is. Such a row
  // only checks that the quick reader gave nothing.
  const std::vector<Case> cases = {
      {R"({"hp":117,"maxhp":120,"mp":67,"maxmp":80})", true},
      {R"([{"type":"mob","name":"Rato"},{"type":"player","name":"Ana"}])", true},
      {R"( { "b" : [ true , false , null ] , "a" : { } , "c" : [ ] } )", true},
      {R"({"k":1,"k":2})", true},
      {R"("esc \" \\ \/ \b \f \n \r \t \u00e9 \u20ac \u0000")", true},
      {"\"Pra\u00e7a \U0001F600\"", true},
      {R"(-9223372036854775808)", true},
      {R"(18446744073709551615)", true},
      {R"(0)", true},
      {R"([-1,0,7])", true},
      {R"(18446744073709551616)", false},
      {R"(-9223372036854775809)", false},
      {R"(1.5)", false},
      {R"(1e3)", false},
      {R"(-0)", false},
      {R"("\ud83d\ude00")", false},
      {R"("\ud83d")", false},
      {R"(01)", false},
      {R"(-)", false},
      {R"({"a":1,})", false},
      {R"([1,])", false},
      {R"({"a" 1})", false},
      {R"({a:1})", false},
      {R"("\x")", false},
      {R"("\u12G4")", false},
      {"\"raw\nline\"", false},
      {R"("open)", false},
      {R"(tru)", false},
      {R"(nul)", false},
      {R"({} x)", false},
      {R"([] [])", false},
      {"", false},
      {"   ", false},
      {std::string(128, '[') + std::string(128, ']'), true},
      {std::string(129, '[') + std::string(129, ']'), false},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.text);
    const std::optional<JsonValue> quick = read_json_fast(row.text);
    EXPECT_EQ(quick.has_value(), row.quick);
    if (!quick) continue;
    // With no callback and exceptions off, the parser returns a discarded value instead of
    // throwing, so a disagreement shows as a test failure.
    const JsonValue full = JsonValue::parse(row.text, nullptr, false);
    ASSERT_FALSE(full.is_discarded());
    // Equality may hold across number kinds, so the type and the dumped text are compared as well.
    EXPECT_EQ(*quick, full);
    EXPECT_EQ(quick->type(), full.type());
    EXPECT_EQ(quick->dump(), full.dump());
  }
}

TEST(GmcpJsonReader, WriterMatchesTheLibrarysCompactForm) {
  // These cases include a fraction, an exponent and negative zero, which the quick reader
  // declines, so the writer is fed values from the full parser instead.
  const std::vector<std::string> cases = {
      R"({"z":[1,-2,18446744073709551615,2.5,1e100,-0.0,0.1],"a":{"y":"\u00e9\n\u001f","b":false},"m":null})",
      R"([[],{},"",true,"tab\there","q\"b\\s/"])",
      R"(3.141592653589793)",
      R"(-9223372036854775808)",
  };
  for (const std::string& text : cases) {
    const JsonValue value = JsonValue::parse(text);
    std::string out;
    append_json_value(out, value);
    EXPECT_EQ(out, value.dump()) << text;
  }
}

} // namespace
} // namespace quorath
