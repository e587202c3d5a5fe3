#pragma once
// UTF-8 helpers of the glyph engine. Validation and encoding are the session core's, so that the
// program has one UTF-8 reader; this adds the code-point list the renderers walk.
#include <string_view>
#include <vector>

#include "core/charset/utf8.hpp"
#include "core/unicode_text.hpp"

namespace quorath {

// The code points of UTF-8 text; a malformed sequence gives one U+FFFD.
std::vector<char32_t> utf8_code_points(std::string_view text);

} // namespace quorath
