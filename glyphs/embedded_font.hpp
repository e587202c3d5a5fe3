#pragma once

#include <cstdint>
#include <span>

namespace quorath {

// The TrueType font compiled into the program ("Fixedsys Excelsior 3.01").
std::span<const std::uint8_t> embedded_font_bytes();

} // namespace quorath
