/*
 * Turns a page's JSON into ChatBounds, accepting either an object keyed by name or a four-element
 * array. Failures are reported as messages in the JSON reader's style, built with the json_errors
 * helpers.
 */
#include "app/windows/chat_bounds.hpp"

#include <array>

#include "platform/bridge/json_errors.hpp"

namespace quorath {
namespace {

std::expected<double, std::string> read_number(const JsonValue& value) {
  // Whole numbers are converted to the nearest double; fractions are taken as they are.
  if (value.is_number_unsigned()) return static_cast<double>(value.get<std::uint64_t>());
  if (value.is_number_integer()) return static_cast<double>(value.get<std::int64_t>());
  if (value.is_number_float()) return value.get<double>();
  return std::unexpected(invalid_type_text(value, "f64"));
}

} // namespace

std::expected<ChatBounds, std::string> read_chat_bounds(const JsonValue& value) {
  static constexpr std::array<const char*, 4> keys{"x", "y", "width", "height"};
  std::array<double, 4> fields{};

  if (value.is_object()) {
    // Keys are looked up in the fixed order x, y, width, height, so when both width and height are
    // absent the error names width.
    for (std::size_t i = 0; i < keys.size(); ++i) {
      auto found = value.find(keys[i]);
      if (found == value.end()) return std::unexpected(missing_field_text(keys[i]));
      auto number = read_number(*found);
      if (!number) return std::unexpected(number.error());
      fields[i] = *number;
    }
  } else if (value.is_array()) {
    // Elements are read in order, so a bad element is reported before a wrong length.
    for (std::size_t i = 0; i < value.size() && i < keys.size(); ++i) {
      auto number = read_number(value[i]);
      if (!number) return std::unexpected(number.error());
      fields[i] = *number;
    }
    // [1,2,3] gives invalid length 3. [1,2,3,4,5] reads four numbers and then fails with invalid
    // length 5. [1,"a"] fails on "a" before its length is checked.
    if (value.size() < keys.size())
      return std::unexpected(invalid_length_text(value.size(), "struct ChatBounds with 4 elements"));
    if (value.size() > keys.size())
      return std::unexpected(invalid_length_text(value.size(), "fewer elements in array"));
  } else {
    // Strings, booleans and null all end up here.
    return std::unexpected(invalid_type_text(value, "struct ChatBounds"));
  }
  return ChatBounds{fields[0], fields[1], fields[2], fields[3]};
}

} // namespace quorath
