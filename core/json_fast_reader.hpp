#pragma once
// A quick reader for the JSON that game servers send in GMCP every few lines: objects, arrays,
// texts, whole numbers, literals. It accepts only well-formed JSON and gives exactly the value
// the full reader would; for anything it does not handle (fractions, exponents, deep nesting,
// odd escapes) or that is malformed it gives none, and the caller uses the full reader.
#include <optional>
#include <string_view>

#include "base/json_value.hpp"

namespace quorath {

// The value of `text`, which must be valid UTF-8; none when the full reader must decide.
std::optional<JsonValue> read_json_fast(std::string_view text);

} // namespace quorath
