/*
 * Writes a two-element JSON array by hand: the name as a compact JSON string, then the bytes
 * appended as a list.
 */
#include "app/dialogs/list_file_contents.hpp"

#include "platform/bridge/byte_list.hpp"
#include "platform/bridge/command_answer.hpp"

namespace quorath {

std::string list_file_contents(std::string_view name, std::span<const std::uint8_t> bytes) {
  std::string text = "[" + write_compact_json(JsonValue(std::string(name))) + ",";
  append_byte_list(text, bytes);
  text += "]";
  return text;
}

} // namespace quorath
