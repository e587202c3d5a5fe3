#pragma once

// Readers of the page's font request: an object with the keys family, sizePx, bold, italic and
// antialias, or an array of 2 to 5 values in that order. Refusals use the JSON reader's texts.

#include <expected>
#include <string>

#include "base/json_value.hpp"
#include "glyphs/glyph_types.hpp"

namespace quorath {

[[nodiscard]] std::expected<FontSpec, std::string> read_font_spec(const JsonValue& value);

// "off", "gray" or "lcd", or the one-key object of one of them with the value null.
[[nodiscard]] std::expected<Antialias, std::string> read_antialias(const JsonValue& value);

} // namespace quorath
