/*
 * Builds the error texts that the JSON argument readers return to the page, each naming the value
 * found and what was expected. The found value is named by its JSON type, and strings, numbers and
 * booleans are quoted back so that the page sees the offending value itself.
 */
#include "platform/bridge/json_errors.hpp"

namespace quorath {

std::string describe_json_value(const JsonValue& value) {
  switch (value.type()) {
    case JsonValue::value_t::null:
      return "null";
    case JsonValue::value_t::boolean:
      return value.get<bool>() ? "boolean `true`" : "boolean `false`";
    case JsonValue::value_t::string:
      // Dumps on one line and replaces invalid UTF-8 instead of throwing, so that a malformed
      // string still yields a text; the dump carries its own double quotes.
      return "string " + value.dump(-1, ' ', false, JsonValue::error_handler_t::replace);
    case JsonValue::value_t::number_integer:
    case JsonValue::value_t::number_unsigned:
      return "integer `" + value.dump() + "`";
    case JsonValue::value_t::number_float:
      return "floating point `" + value.dump() + "`";
    case JsonValue::value_t::array:
      return "sequence";
    case JsonValue::value_t::object:
      return "map";
    case JsonValue::value_t::binary:
      return "byte array";
    case JsonValue::value_t::discarded:
      break;
  }
  return "unknown value";
}

std::string invalid_type_text(const JsonValue& found, std::string_view expected) {
  return "invalid type: " + describe_json_value(found) + ", expected " + std::string(expected);
}

std::string invalid_value_text(const JsonValue& found, std::string_view expected) {
  return "invalid value: " + describe_json_value(found) + ", expected " + std::string(expected);
}

std::string invalid_length_text(std::size_t length, std::string_view expected) {
  return "invalid length " + std::to_string(length) + ", expected " + std::string(expected);
}

std::string missing_field_text(std::string_view field) {
  return "missing field `" + std::string(field) + "`";
}

std::string unknown_variant_text(std::string_view name, std::initializer_list<std::string_view> variants) {
  std::string text = "unknown variant `";
  text += name;
  text += "`, expected one of ";
  // A separator goes only between entries: {"a","b"} gives `a`, `b`, and an empty list leaves the
  // text ending in "one of ".
  bool first = true;
  for (std::string_view variant : variants) {
    if (!first) text += ", ";
    first = false;
    text += '`';
    text += variant;
    text += '`';
  }
  return text;
}

} // namespace quorath
