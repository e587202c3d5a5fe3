#pragma once

// The glyph thread's cache of opened faces: one open face per distinct request key, kept for the
// life of the thread.

#include <compare>
#include <cstdint>
#include <memory>
#include <string>

#include "glyphs/freetype_library.hpp"

namespace quorath {

struct FaceKey {
  std::string family;     // as the page sent it, case kept
  std::uint32_t size = 0; // the pixel size for a bitmap family, 0 for scalable faces
  bool bold = false;
  bool italic = false;
  bool antialias_off = false; // "gray" and "lcd" share one face

  auto operator<=>(const FaceKey&) const = default;
};

struct CachedFace {
  std::string family; // the family actually used
  bool raster = false;
  std::uint8_t charset = 0; // the values below are a raster face's own
  std::uint32_t external_leading = 0;
  std::uint32_t ascent = 0;
  std::uint32_t pixel_height = 0;
  FreetypeFace face;
  bool monospace = false;
  bool synthetic_bold = false;
};

using SharedFace = std::shared_ptr<CachedFace>;

} // namespace quorath
