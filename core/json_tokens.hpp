#pragma once
// The tokens of the quick JSON grammar that GMCP servers use: texts with their escapes and whole
// numbers. Shared by the quick reader, which builds a value, and the canonical writer, which
// writes one without building it, so that both accept exactly the same input.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quorath {

// Skips JSON white space from `pos`.
void skip_json_space(std::string_view text, std::size_t& pos);

// Reads the text whose opening quotation mark is at `pos` and moves past its closing one. The
// decoded text is a view into `text` when it holds no escape, else into `scratch`, which is
// overwritten. None for a control character, an unknown escape or a \u escape of a surrogate,
// which are left to the full reader.
std::optional<std::string_view> read_json_text(std::string_view text, std::size_t& pos, std::string& scratch);

// A whole number: negative ones as signed, the others as unsigned 64-bit values.
struct JsonWholeNumber {
  bool negative = false;
  std::int64_t signed_value = 0;
  std::uint64_t unsigned_value = 0;
};

// Reads the whole number at `pos` and moves past it. None for fractions, exponents, leading
// zeros, -0 and values out of range, which the full reader decides.
std::optional<JsonWholeNumber> read_json_whole_number(std::string_view text, std::size_t& pos);

} // namespace quorath
