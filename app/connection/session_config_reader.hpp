#pragma once
// Reading the per-connection settings that the page sends with `connect` and `reconfigure`.
// Errors use the wording of the JSON reader ("invalid type: ..., expected ..."); the argument
// reader wraps them in its own text, which names the argument and the command.
#include <expected>
#include <string>
#include <string_view>

#include "base/json_value.hpp"
#include "core/session_config.hpp"

namespace quorath {

// Reads an object (keys in any order, unknown keys ignored) or an array of the values in field
// order (trailing values may be left out); absent fields take their defaults.
[[nodiscard]] std::expected<SessionConfig, std::string> parse_session_config(const JsonValue& value);

// Reads a character set: its name as a text, or an object whose one key is the name.
[[nodiscard]] std::expected<Charset, std::string> parse_charset(const JsonValue& value);

// "cp1252", "utf8" or "auto", exactly; anything else is an unknown variant.
[[nodiscard]] std::expected<Charset, std::string> charset_from_name(std::string_view name);

} // namespace quorath
