#include "app/dialogs/list_file_contents.hpp"

#include <charconv>

#include "platform/bridge/command_answer.hpp"

namespace quorath {

std::string list_file_contents(std::string_view name, std::span<const std::uint8_t> bytes) {
  std::string text = "[" + write_compact_json(JsonValue(std::string(name))) + ",[";
  text.reserve(text.size() + bytes.size() * 4 + 2);
  char digits[4];
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i != 0) text.push_back(',');
    auto end = std::to_chars(digits, digits + sizeof digits, bytes[i]).ptr;
    text.append(digits, end);
  }
  text += "]]";
  return text;
}

} // namespace quorath
