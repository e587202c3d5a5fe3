#pragma once
// UTF-8 helpers of the glyph engine. Validation and encoding are base's, so that the program has
// one UTF-8 reader; this adds the code-point list the renderers walk.
#include <string_view>
#include <vector>

#include "base/utf8.hpp"

namespace quorath {

// The code points of UTF-8 text; a malformed sequence gives one U+FFFD.
std::vector<char32_t> utf8_code_points(std::string_view text);

} // namespace quorath
