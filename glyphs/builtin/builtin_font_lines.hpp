#pragma once

// Reads the lines of a font text: a line ends at a line feed (a carriage return just before it
// is dropped too), a final line feed is not followed by an empty line, and comment lines (those
// that begin with "# ") are skipped wherever they stand.

#include <optional>
#include <string_view>

namespace quorath {

class BuiltinFontLines {
 public:
  explicit BuiltinFontLines(std::string_view text) : m_rest(text) {}

  // The next line that is not a comment, or none at the end of the text.
  std::optional<std::string_view> next();

 private:
  std::string_view m_rest;
};

// The lines of a whole font text, comments left out.
inline BuiltinFontLines builtin_font_lines(std::string_view text) {
  return BuiltinFontLines(text);
}

} // namespace quorath
