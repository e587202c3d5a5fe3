#pragma once
// The most that a server can make a session hold. Every buffer that received bytes fill has a
// limit and a defined way past it, as libtelnet's subnegotiation buffer does: the oversized item
// is dropped (or, for text the session only looks back on, its oldest part), and parsing goes on
// after it. The limits are far above anything a real game sends.
#include <cstddef>

namespace quorath {

// A subnegotiation (a GMCP message among them) longer than this is dropped whole; parsing goes
// on after its IAC SE.
inline constexpr std::size_t subnegotiation_limit = std::size_t{1} << 20;

// A control sequence with more parameter bytes than this is skipped up to its final byte.
inline constexpr std::size_t control_sequence_limit = 256;

// The current main line keeps only its last this many bytes: the prompt rule looks at its end.
inline constexpr std::size_t current_line_limit = 4096;

// Comm lines remembered for de-duplication: the oldest go first past either bound.
inline constexpr std::size_t recent_comm_lines_limit = 256;
inline constexpr std::size_t recent_comm_bytes_limit = std::size_t{1} << 20;

// The inflate output of one read never grows past this: when it is full, what it holds is fed
// to the session and inflating goes on into the emptied buffer.
inline constexpr std::size_t inflate_output_limit = std::size_t{8} << 20;

} // namespace quorath
