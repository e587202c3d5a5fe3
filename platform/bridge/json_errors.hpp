#pragma once
// The JSON reader's texts for values that do not fit what a command expects, shared by every
// argument and record reader so that the page sees one wording:
//   invalid type: string "x", expected a boolean
//   invalid value: integer `70000`, expected u16
//   invalid length 7, expected fewer elements in array
//   missing field `height`
//   unknown variant `latin1`, expected one of `cp1252`, `utf8`, `auto`
#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>

#include "base/json_value.hpp"

namespace quorath {

// How the reader names a value it found: string "x", integer `5`, floating point `2.5`,
// boolean `true`, null, sequence, map.
std::string describe_json_value(const JsonValue& value);

std::string invalid_type_text(const JsonValue& found, std::string_view expected);
std::string invalid_value_text(const JsonValue& found, std::string_view expected);
std::string invalid_length_text(std::size_t length, std::string_view expected);
std::string missing_field_text(std::string_view field);
std::string unknown_variant_text(std::string_view name, std::initializer_list<std::string_view> variants);

} // namespace quorath
