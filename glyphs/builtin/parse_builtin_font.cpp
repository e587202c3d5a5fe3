#include <charconv>
#include <cstddef>
#include <optional>
#include <system_error>
#include <utility>

#include "glyphs/builtin/builtin_font.hpp"
#include "glyphs/builtin/builtin_font_lines.hpp"

namespace quorath {

namespace {

constexpr std::uint32_t max_width = 16; // a glyph row is 16 bits

// Splits at every single blank, so two blanks in a row give an empty piece between them.
template <typename Visit>
void for_each_piece(std::string_view text, Visit visit) {
  while (true) {
    const auto blank = text.find(' ');
    visit(text.substr(0, blank));
    if (blank == std::string_view::npos) return;
    text.remove_prefix(blank + 1);
  }
}

// One size-header field: digits only, with an optional leading "+", fitting 32 bits.
std::uint32_t next_size_field(std::string_view field) {
  if (field.starts_with('+')) field.remove_prefix(1);
  std::uint32_t value = 0;
  const char* end = field.data() + field.size();
  const bool digits_only = !field.empty() && field.find_first_not_of("0123456789") == std::string_view::npos;
  if (!digits_only || std::from_chars(field.data(), end, value).ec != std::errc{}) {
    throw BuiltinFontDefect("size header");
  }
  return value;
}

BuiltinSize parse_size_header(std::string_view fields_text) {
  std::vector<std::uint32_t> fields;
  for_each_piece(fields_text, [&](std::string_view field) { fields.push_back(next_size_field(field)); });
  if (fields.size() < 4) throw BuiltinFontDefect("size header");
  BuiltinSize size;
  size.width = fields[1];
  size.height = fields[2];
  size.ascent = fields[3];
  // Columns from the 17th on have no bit in a row; such a width cannot be drawn.
  if (size.width > max_width) throw BuiltinFontDefect("size header");
  return size;
}

// The code points of a block line. The text is UTF-8 by construction; a byte that does not
// start a well-formed sequence still stands for one character, U+FFFD, so that the cells of the
// row lines stay paired with the characters that follow it.
std::vector<char32_t> block_characters(std::string_view text) {
  std::vector<char32_t> chars;
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length = 0;
    char32_t cp = 0;
    char32_t least = 0;
    if (lead < 0x80) {
      length = 1, cp = lead;
    } else if (lead >= 0xC2 && lead < 0xE0) {
      length = 2, cp = lead & 0x1Fu, least = 0x80;
    } else if (lead >= 0xE0 && lead < 0xF0) {
      length = 3, cp = lead & 0x0Fu, least = 0x800;
    } else if (lead >= 0xF0 && lead < 0xF5) {
      length = 4, cp = lead & 0x07u, least = 0x10000;
    }
    bool valid = length != 0 && i + length <= text.size();
    for (std::size_t k = 1; valid && k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      valid = (next & 0xC0) == 0x80;
      cp = (cp << 6) | (next & 0x3Fu);
    }
    valid = valid && cp >= least && cp <= 0x10FFFF && (cp < 0xD800 || cp > 0xDFFF);
    chars.push_back(valid ? cp : U'\uFFFD');
    i += valid ? length : 1;
  }
  return chars;
}

void read_row(std::string_view line, std::uint32_t width, std::size_t row,
              std::vector<std::vector<std::uint16_t>>& glyphs) {
  std::size_t index = 0;
  for_each_piece(line, [&](std::string_view cell) {
    if (index >= glyphs.size()) return;
    auto& bits = glyphs[index++][row];
    for (std::size_t column = 0; column < cell.size() && column < width; ++column) {
      if (cell[column] == '#') bits = static_cast<std::uint16_t>(bits | (1u << (width - 1 - column)));
    }
  });
}

void read_block(std::string_view characters, BuiltinFontLines& lines, BuiltinSize& size) {
  const auto chars = block_characters(characters);
  std::vector<std::vector<std::uint16_t>> glyphs(chars.size(), std::vector<std::uint16_t>(size.height, 0));
  for (std::size_t row = 0; row < size.height; ++row) {
    read_row(lines.next().value_or(std::string_view{}), size.width, row, glyphs);
  }
  for (std::size_t i = 0; i < chars.size(); ++i) size.glyphs.insert_or_assign(chars[i], std::move(glyphs[i]));
}

} // namespace

BuiltinFont parse_builtin_font(std::string_view text) {
  BuiltinFont font;
  auto lines = builtin_font_lines(text);
  while (const auto line = lines.next()) {
    if (line->starts_with("! ")) {
      font.sizes.push_back(parse_size_header(line->substr(2)));
    } else if (line->starts_with('@')) {
      if (font.sizes.empty()) throw BuiltinFontDefect("size header before glyphs");
      read_block(line->substr(1), lines, font.sizes.back());
    }
    // Empty lines and any other line outside a block carry nothing.
  }
  return font;
}

} // namespace quorath
