/*
 * Hands out the lines of a font text one call at a time, consuming m_rest from the front and
 * skipping comment lines.
 */
#include "glyphs/builtin/builtin_font_lines.hpp"

namespace quorath {

namespace {

bool is_comment(std::string_view line) {
  return line.starts_with("# ");
}

} // namespace

std::optional<std::string_view> BuiltinFontLines::next() {
  while (!m_rest.empty()) {
    std::string_view line;
    if (const auto feed = m_rest.find('\n'); feed == std::string_view::npos) {
      line = m_rest;
      m_rest = {};
    } else {
      line = m_rest.substr(0, feed);
      m_rest.remove_prefix(feed + 1);
      // Only a line that ended at a line feed can lose a carriage return.
      if (line.ends_with('\r')) line.remove_suffix(1);
    }
    if (!is_comment(line)) return line;
  }
  return std::nullopt;
}

} // namespace quorath
