/*
 * Checks that read_chat_bounds takes a JSON value either as a four-number array in x, y, width,
 * height order or as an object with those four fields, and that it refuses anything else. Each
 * refusal is compared word for word against the expected message.
 */
#include "app/windows/chat_bounds.hpp"

#include <gtest/gtest.h>

namespace quorath {
namespace {

// Every form below must give the same numbers. The object lists its fields out of order and adds
// an unknown key, and the last array spells 200 as 2e2.
TEST(ChatBoundsTest, ObjectAndArrayFormsReadTheSame) {
  for (const char* text :
       {R"([100, 50, 300, 200])", R"({"height": 200, "width": 300, "x": 100, "y": 50, "extra": true})",
        R"([100.0, 50, 300, 2e2])"}) {
    auto bounds = read_chat_bounds(JsonValue::parse(text));
    ASSERT_TRUE(bounds.has_value()) << text << ": " << bounds.error();
    EXPECT_EQ(bounds->x, 100);
    EXPECT_EQ(bounds->y, 50);
    EXPECT_EQ(bounds->width, 300);
    EXPECT_EQ(bounds->height, 200);
  }
  // Fractional and negative values are kept as they are; rounding to pixels happens later, in
  // placement.
  auto fractional = read_chat_bounds(JsonValue::parse("[-10.5, 0.25, 1, 2]"));
  ASSERT_TRUE(fractional.has_value());
  EXPECT_EQ(fractional->x, -10.5);
  EXPECT_EQ(fractional->y, 0.25);
}

TEST(ChatBoundsTest, RefusalsNameWhatIsWrong) {
  struct Case {
    const char* json;
    const char* error;
  };
  // A short array reports its length against the four it needs, while a long one asks for fewer
  // elements. A missing object field is named in x, y, width, height order, so the empty object
  // reports `x`. A wrong element type says what it expected.
  const Case cases[] = {
      {R"([100, 50, 300])", "invalid length 3, expected struct ChatBounds with 4 elements"},
      {R"([])", "invalid length 0, expected struct ChatBounds with 4 elements"},
      {R"([100, 50, 300, 200, 0])", "invalid length 5, expected fewer elements in array"},
      {R"({"x": 1, "y": 2, "width": 3})", "missing field `height`"},
      {R"({})", "missing field `x`"},
      {R"({"x": "1", "y": 2, "width": 3, "height": 4})", "invalid type: string \"1\", expected f64"},
      {R"([1, 2, null, 4])", "invalid type: null, expected f64"},
      {R"([1, 2, 3, true])", "invalid type: boolean `true`, expected f64"},
      {R"("100,50,300,200")", "invalid type: string \"100,50,300,200\", expected struct ChatBounds"},
      {R"(7)", "invalid type: integer `7`, expected struct ChatBounds"},
      {R"(null)", "invalid type: null, expected struct ChatBounds"},
  };
  for (const Case& c : cases) {
    auto bounds = read_chat_bounds(JsonValue::parse(c.json));
    ASSERT_FALSE(bounds.has_value()) << c.json;
    // The exact text is compared, so any change in wording fails these cases.
    EXPECT_EQ(bounds.error(), c.error) << c.json;
  }
}

} // namespace
} // namespace quorath
