#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quorath {

// True when the bytes are well-formed UTF-8 (no surrogates, no overlong forms).
bool is_valid_utf8(std::string_view bytes);

// The code points of well-formed UTF-8 text.
std::vector<char32_t> utf8_code_points(std::string_view text);

// Appends the UTF-8 form of a Unicode scalar value.
void append_utf8(std::string& out, char32_t cp);

}  // namespace quorath
