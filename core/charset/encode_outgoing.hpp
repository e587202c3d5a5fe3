#pragma once
// Typed lines to bytes in the session's character set.
#include <cstdint>
#include <string_view>
#include <vector>

#include "core/charset/network_decoder.hpp"

namespace quorath {

// The bytes of one line of UTF-8 text: unchanged in UTF-8; otherwise (windows-1252, or "auto"
// before its choice) one windows-1252 byte per character, "?" for a character it lacks. No line
// end and no IAC doubling are added here.
std::vector<std::uint8_t> encode_outgoing(DecoderMode mode, std::string_view line);

} // namespace quorath
