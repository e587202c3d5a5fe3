#pragma once
// The program's JSON reader for every document that comes from outside: the page's calls, the
// files it stores and the files the user picks. A document nested deeper than the limit, a
// number beyond a 64-bit float and a NUL byte anywhere are refused like any other malformed
// text, so no reader aborts and no value is deep enough to exhaust a recursive writer's stack.
#include <cstddef>
#include <expected>
#include <string>
#include <string_view>

#include "base/json_value.hpp"

namespace quorath {

// Arrays and objects inside one another, counting the outermost.
inline constexpr std::size_t max_json_depth = 128;

struct JsonReadError {
  // The reader's message without a position: "trailing characters", "EOF while parsing a value",
  // "recursion limit exceeded", "number out of range".
  std::string reason;
  std::size_t offset{0}; // the byte the reader stopped at, from 0
};

// One JSON document; only white space may follow it.
std::expected<JsonValue, JsonReadError> read_json(std::string_view text,
                                                  std::size_t max_depth = max_json_depth);

// The reason with the line and column of the error, both from 1: "trailing characters at line 1
// column 4".
std::string json_read_error_text(std::string_view text, const JsonReadError& error);

} // namespace quorath
