#pragma once

#include <string_view>

#include <ft2build.h>
#include FT_FREETYPE_H

namespace quorath {

// The fixed English text of a FreeType error code; "Unknown" for a code without one.
std::string_view freetype_error_text(FT_Error error);

// What opening a face from a path answers when FreeType cannot be given the path (it is not
// UTF-8 or holds a NUL byte).
inline constexpr std::string_view invalid_path_text = "Invalid path";

// Thrown on the glyph thread for states that cannot happen; it ends that thread only.
struct GlyphThreadFatal {
  std::string_view message;
};

[[noreturn]] void glyph_thread_fatal(std::string_view message);

} // namespace quorath
