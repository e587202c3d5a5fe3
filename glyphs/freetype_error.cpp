/*
 * Maps FreeType error codes to fixed English texts through a table searched by binary search. It
 * also gives the glyph thread its way to abort on an impossible state, by throwing
 * GlyphThreadFatal.
 */
#include "glyphs/freetype_error.hpp"

#include <algorithm>
#include <array>
#include <utility>

namespace quorath {
namespace {

// The table must stay sorted by ascending code with no repeats, since freetype_error_text finds
// entries with lower_bound; an entry out of order could be missed.
constexpr std::array<std::pair<int, std::string_view>, 90> error_texts{{
    {0x01, "Cannot open resource"},
    {0x02, "Unknown file format"},
    {0x03, "Invalid file format"},
    {0x04, "Invalid version"},
    {0x05, "Lower module version"},
    {0x06, "Invalid argument"},
    {0x07, "Unimplemented feature"},
    {0x08, "Invalid table"},
    {0x09, "Invalid offset"},
    {0x0A, "Array too large"},
    {0x0B, "Missing module"},
    {0x0C, "Missing property"},
    {0x10, "Invalid glyph index"},
    {0x11, "Invalid character code"},
    {0x12, "Invalid glyph format"},
    {0x13, "Cannot render glyph"},
    {0x14, "Invalid outline"},
    {0x15, "Invalid composite"},
    {0x16, "Too many hints"},
    {0x17, "Invalid pixel size"},
    {0x20, "Invalid handle"},
    {0x21, "Invalid library handle"},
    {0x22, "Invalid driver handle"},
    {0x23, "Invalid face handle"},
    {0x24, "Invalid size handle"},
    {0x25, "Invalid slot handle"},
    {0x26, "Invalid char map handle"},
    {0x27, "Invalid cache handle"},
    {0x28, "Invalid stream handle"},
    {0x30, "Too many drivers"},
    {0x31, "Too many extensions"},
    {0x40, "Out of memory"},
    {0x41, "Unlisted object"},
    {0x51, "Cannot open stream"},
    {0x52, "Invalid stream seek"},
    {0x53, "Invalid stream skip"},
    {0x54, "Invalid stream read"},
    {0x55, "Invalid stream operation"},
    {0x56, "Invalid frame operation"},
    {0x57, "Nested frame access"},
    {0x58, "Invalid frame read"},
    {0x60, "Raster uninitialized"},
    {0x61, "Raster corrupted"},
    {0x62, "Raster overflow"},
    {0x63, "Raster negative height"},
    {0x70, "Too many caches"},
    {0x80, "Invalid opcode"},
    {0x81, "Too few arguments"},
    {0x82, "Stack overflow"},
    {0x83, "Code overflow"},
    {0x84, "Bad argument"},
    {0x85, "Divide by zero"},
    {0x86, "Invalid reference"},
    {0x87, "Debug op code"},
    {0x88, "ENDF in exec stream"},
    {0x89, "Nested DEFS"},
    {0x8A, "Invalid code range"},
    {0x8B, "Execution too long"},
    {0x8C, "Too many function defs"},
    {0x8D, "Too many instruction defs"},
    {0x8E, "Table missing"},
    {0x8F, "Horiz header missing"},
    {0x90, "Locations missing"},
    {0x91, "Name table missing"},
    {0x92, "C map table missing"},
    {0x93, "Hmtx table missing"},
    {0x94, "Post table missing"},
    {0x95, "Invalid horiz metrics"},
    {0x96, "Invalid char map format"},
    {0x97, "Invalid p pem"},
    {0x98, "Invalid vert metrics"},
    {0x99, "Could not find context"},
    {0x9A, "Invalid post table format"},
    {0x9B, "Invalid post table"},
    {0xA0, "Syntax"},
    {0xA1, "Stack underflow"},
    {0xA2, "Ignore"},
    {0xA3, "No unicode glyph name"},
    {0xB0, "Missing startfont field"},
    {0xB1, "Missing font field"},
    {0xB2, "Missing size field"},
    {0xB3, "Missing fontboundingbox field"},
    {0xB4, "Missing chars field"},
    {0xB5, "Missing startchar field"},
    {0xB6, "Missing encoding field"},
    {0xB7, "Missing bbx field"},
    {0xB8, "Bbx too big"},
    {0xB9, "Corrupted font header"},
    {0xBA, "Corrupted font glyphs"},
    {0xBB, "Max"},
}};

} // namespace

std::string_view freetype_error_text(FT_Error error) {
  // Finds the first entry whose code is not less than error.
  const auto* found =
      std::ranges::lower_bound(error_texts, error, {}, &std::pair<int, std::string_view>::first);
  // An entry counts only on an exact match, so a gap or a code above the last entry yields
  // Unknown; for example 0x0D falls between 0x0C and 0x10, lands on 0x10 and gives Unknown.
  if (found != error_texts.end() && found->first == error) return found->second;
  return "Unknown";
}

void glyph_thread_fatal(std::string_view message) {
  // The thrown object holds only the view, not a copy of the characters, so the message must
  // outlive the throw, as a string literal does.
  throw GlyphThreadFatal{message};
}

} // namespace quorath
