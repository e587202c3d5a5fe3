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

// Skips JSON white space from `pos`. Called between every two tokens, and compact texts have
// none, so it is inline.
inline void skip_json_space(std::string_view text, std::size_t& pos) {
  while (pos < text.size()) {
    const char c = text[pos];
    if (c != ' ' && c != '\t' && c != '\n' && c != '\r') return;
    ++pos;
  }
}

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

// The end of the whole number at `pos` in the quick grammar's form, its range not checked; none
// for fractions, exponents, leading zeros and -0. Inline for the canonical writer, which copies
// numbers without reading their values.
inline std::optional<std::size_t> json_whole_number_end(std::string_view text, std::size_t pos) {
  const bool negative = pos < text.size() && text[pos] == '-';
  if (negative) ++pos;
  const std::size_t digits = pos;
  while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') ++pos;
  const std::size_t count = pos - digits;
  if (count == 0 || (text[digits] == '0' && (count > 1 || negative))) return std::nullopt;
  if (pos < text.size() && (text[pos] == '.' || text[pos] == 'e' || text[pos] == 'E')) return std::nullopt;
  return pos;
}

// Whole numbers of at most this many digits fit either type; only longer ones need their range
// checked.
inline constexpr std::size_t json_digits_in_range = 18;

// Reads the whole number at `pos` and moves past it. None for fractions, exponents, leading
// zeros, -0 and values out of range, which the full reader decides.
std::optional<JsonWholeNumber> read_json_whole_number(std::string_view text, std::size_t& pos);

} // namespace quorath
