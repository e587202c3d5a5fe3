#pragma once
// The placement a page asks for when it opens its chat window.
#include <expected>
#include <string>

#include "base/json_value.hpp"

namespace quorath {

// x and y are physical screen pixels; width and height are logical units.
struct ChatBounds {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
};

// Reads an object with the keys x, y, width and height (others ignored) or an array of exactly
// those four numbers. The error text is the JSON reader's kind of message, for example
// "missing field `height`" or "invalid length 3, expected struct ChatBounds with 4 elements".
[[nodiscard]] std::expected<ChatBounds, std::string> read_chat_bounds(const JsonValue& value);

} // namespace quorath
