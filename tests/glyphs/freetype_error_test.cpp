/*
 * Checks that freetype_error_text maps known FreeType error codes to their texts and gives
 * "Unknown" for 0, unlisted codes inside the range, codes past the last one, negative codes and
 * large values.
 */
#include <gtest/gtest.h>

#include "glyphs/freetype_error.hpp"

namespace quorath {
namespace {

TEST(FreetypeErrorText, KnownCodesHaveTheirTextsAndOthersAreUnknown) {
  const struct {
    FT_Error code;
    std::string_view text;
  } cases[] = {
      {0x01, "Cannot open resource"},
      {0x02, "Unknown file format"},
      {0x0C, "Missing property"},
      {0x17, "Invalid pixel size"},
      {0x40, "Out of memory"},
      {0x63, "Raster negative height"},
      {0x8E, "Table missing"},
      {0xA3, "No unicode glyph name"},
      {0xBB, "Max"},
      {0x00, "Unknown"},
      {0x0D, "Unknown"},
      {0xBC, "Unknown"},
      {0x42, "Unknown"},
      {-1, "Unknown"},
      {0x1001, "Unknown"},
  };
  for (const auto& c : cases) EXPECT_EQ(freetype_error_text(c.code), c.text) << "code " << c.code;
}

} // namespace
} // namespace quorath
