/*
 * Checks the two SGR helpers directly: parse_sgr_params turns the text between ESC [ and m into
 * numbers, and palette_colour gives the 16 colours that the parser's expected outputs rely on.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/ansi/sgr.hpp"

namespace quorath {
namespace {

TEST(AnsiSgr, ParametersParse) {
  struct Case {
    std::string bytes;
    std::vector<std::int32_t> expected;
  };
  const std::vector<Case> cases = {
      {"", {-1}},
      {"0", {0}},
      {"1;31", {1, 31}},
      {"1;", {1}},
      {";1", {-1, 1}},
      {";;", {-1, -1}},
      {"1;;3", {1, -1, 3}},
      {"007", {7}},
      {"2147483647", {2147483647}},
      {"2147483648", {2147483647}},
      {"99999999999999999999;4", {2147483647, 4}},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.bytes);
    EXPECT_EQ(parse_sgr_params(row.bytes), row.expected);
  }
}

TEST(AnsiSgr, Palette) {
  const std::vector<std::uint32_t> expected = {
      0x000000, 0xC00000, 0x00C000, 0xC0C000, 0x0000C0, 0xC000C0, 0x00C0C0, 0xC0C0C0,
      0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF,
  };
  // int{i} makes the trace print the index as a number instead of the uint8_t as a character.
  for (std::uint8_t i = 0; i < 16; ++i) EXPECT_EQ(palette_colour(i), expected[i]) << int{i};
}

} // namespace
} // namespace quorath
