#pragma once
// What a command answers: a JSON text, raw bytes, an error text, or (only for a successful
// update install, which restarts the program) no answer at all.
#include <cstdint>
#include <expected>
#include <string>
#include <vector>

#include "base/json_value.hpp"
#include "base/json_writer.hpp"

namespace quorath {

struct CommandAnswer {
  enum class Kind { Json, Bytes, Error, None };

  Kind kind{Kind::Json};
  std::string text;                // the JSON text, or the error text
  std::vector<std::uint8_t> bytes; // raw bytes

  // The value in the compact layout; text that is not UTF-8 is written with U+FFFD.
  static CommandAnswer json(const JsonValue& value);
  static CommandAnswer json_text(std::string text) { return {Kind::Json, std::move(text), {}}; }
  static CommandAnswer null() { return json_text("null"); }
  static CommandAnswer raw_bytes(std::vector<std::uint8_t> data) {
    return {Kind::Bytes, {}, std::move(data)};
  }
  static CommandAnswer error(std::string message) { return {Kind::Error, std::move(message), {}}; }
  static CommandAnswer none() { return {Kind::None, {}, {}}; }
  // Null on success, else the failure's text.
  static CommandAnswer null_or_error(const std::expected<void, std::string>& result) {
    return result ? null() : error(result.error());
  }

  bool operator==(const CommandAnswer&) const = default;
};

} // namespace quorath
