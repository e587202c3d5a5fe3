#pragma once
// The Unicode text operations GMCP handling needs, on UTF-8 text: full lower-casing, trimming
// of White_Space, and the Alphabetic and Lowercase properties.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace quorath {

// The text lower-cased by Unicode's full, locale-independent mapping.
std::string to_lower_unicode(std::string_view text);

// The text without Unicode White_Space at either end.
std::string_view trim_unicode_white_space(std::string_view text);

bool is_unicode_alphabetic(char32_t cp);
bool is_unicode_lower_case(char32_t cp);

// The bytes read as UTF-8, each malformed sequence becoming one U+FFFD.
std::string decode_utf8_lossy(std::span<const std::uint8_t> bytes);

// The number of Unicode scalar values in the UTF-8 text.
std::size_t count_scalar_values(std::string_view text);

} // namespace quorath
