#pragma once
// Telnet byte values and the two framing helpers the session uses on its way out.
#include <cstdint>
#include <span>
#include <vector>

namespace quorath::telnet {

inline constexpr std::uint8_t eor = 239;
inline constexpr std::uint8_t se = 240;
inline constexpr std::uint8_t ga = 249;
inline constexpr std::uint8_t sb = 250;
inline constexpr std::uint8_t will = 251;
inline constexpr std::uint8_t wont = 252;
inline constexpr std::uint8_t do_ = 253;
inline constexpr std::uint8_t dont = 254;
inline constexpr std::uint8_t iac = 255;

inline constexpr std::uint8_t option_echo = 1;
inline constexpr std::uint8_t option_ttype = 24;
inline constexpr std::uint8_t option_eor = 25;
inline constexpr std::uint8_t option_mccp2 = 86;
inline constexpr std::uint8_t option_gmcp = 201;

// Subnegotiation commands of the terminal-type option.
inline constexpr std::uint8_t ttype_is = 0;
inline constexpr std::uint8_t ttype_send = 1;

} // namespace quorath::telnet

namespace quorath {

// IAC SB option, the data with every 0xFF doubled, IAC SE.
std::vector<std::uint8_t> frame_subnegotiation(std::uint8_t option, std::span<const std::uint8_t> data);

// The bytes with every 0xFF doubled, so the server reads them as data.
std::vector<std::uint8_t> escape_iac(std::span<const std::uint8_t> bytes);

// Appends the bytes with every 0xFF doubled to `out`; the allocation-free form of escape_iac.
void append_escaped_iac(std::vector<std::uint8_t>& out, std::span<const std::uint8_t> bytes);

} // namespace quorath
