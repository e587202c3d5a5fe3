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
  out.insert(out.end(), {telnet::iac, telnet::sb, option});
  append_escaped_iac(out, data);
  out.insert(out.end(), {telnet::iac, telnet::se});
  return out;
}

} // namespace quorath
