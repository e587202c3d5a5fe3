#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "base/json_depth.hpp"

namespace quorath {
namespace {

TEST(JsonDepth, FindsTheFirstBracketPastTheLimitOutsideStrings) {
  struct Case {
    std::string text;
    std::size_t max_depth;
    std::optional<std::size_t> too_deep_at;
  };
  const Case cases[] = {
      {"", 2, std::nullopt},
      {"[[]]", 2, std::nullopt},
      {"[[[]]]", 2, 2},
      {"{\"a\":{\"b\":[1]}}", 2, 10},
      {"[][][]", 1, std::nullopt},        // siblings do not add up
      {"[\"[[[\"]", 1, std::nullopt},     // brackets in a string are text
      {"[\"\\\"[[\"]", 1, std::nullopt},  // an escaped quote does not end the string
      {"[\"\\\\\",[[", 2, 7},             // an escaped backslash does
      {"]]]][[", 1, 5},                   // stray closers never go below the top
      {"[1, [2, {\"x\": not json", 2, 8}, // the text need not be valid
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(json_too_deep_at(c.text, c.max_depth), c.too_deep_at);
  }
}

} // namespace
} // namespace quorath
