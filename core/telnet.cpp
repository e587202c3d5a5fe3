#include "core/telnet.hpp"

namespace quorath {

void append_escaped_iac(std::vector<std::uint8_t>& out, std::span<const std::uint8_t> bytes) {
  out.reserve(out.size() + bytes.size());
  for (std::uint8_t byte : bytes) {
    out.push_back(byte);
    if (byte == telnet::iac) out.push_back(telnet::iac);
  }
}

std::vector<std::uint8_t> escape_iac(std::span<const std::uint8_t> bytes) {
  std::vector<std::uint8_t> out;
  append_escaped_iac(out, bytes);
  return out;
}

std::vector<std::uint8_t> frame_subnegotiation(std::uint8_t option, std::span<const std::uint8_t> data) {
  std::vector<std::uint8_t> out;
  out.reserve(data.size() + 5);
  // One byte at a time: g++ 12 at -O3 mistakes inserting a braced list after reserve() for an
  // overflow.
  out.push_back(telnet::iac);
  out.push_back(telnet::sb);
  out.push_back(option);
  append_escaped_iac(out, data);
  out.push_back(telnet::iac);
  out.push_back(telnet::se);
  return out;
}

} // namespace quorath
