#pragma once
// A few megabytes of what a game server sends during play, built from a fixed seed: room text
// and combat spam coloured with SGR, CR LF line ends, prompts ended by IAC GA, GMCP messages,
// and Portuguese with accents in windows-1252.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace quorath::bench {

std::vector<std::uint8_t> make_game_stream(std::size_t approximate_size);

} // namespace quorath::bench
