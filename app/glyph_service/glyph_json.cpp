/*
 * Builds compact JSON text for font metrics, glyph bitmaps and family lists by appending to one
 * string in a fixed key order. A small writer tracks only whether the next value in the current
 * container is the first, and puts commas between siblings. It does not check nesting, so each
 * begin needs a matching end with the matching bracket. Strings are escaped for JSON and numbers
 * are written with to_chars.
 */
#include "app/glyph_service/glyph_json.hpp"

#include <charconv>
#include <cstdint>
#include <string_view>

namespace quorath {
namespace {

// m_first is true right after an opening bracket or a key, so the value that comes next gets no
// comma.
class JsonWriter {
 public:
  explicit JsonWriter(std::string& out) : m_out(out) {}

  void raw(std::string_view text) { m_out.append(text); }
  void key(std::string_view name) {
    separate();
    string(name);
    m_out.push_back(':');
    m_first = true; // the value that follows needs no comma
  }
  void begin(char bracket) {
    separate();
    m_out.push_back(bracket);
    m_first = true;
  }
  void end(char bracket) {
    m_out.push_back(bracket);
    // A closed container counts as a written value, so the sibling after it is preceded by a
    // comma.
    m_first = false;
  }
  template <typename Number>
  void number(Number value) {
    separate();
    // 24 characters hold the decimal form of any 64-bit integer, at most 20 digits with a sign.
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    m_out.append(buffer, result.ptr);
  }
  void boolean(bool value) {
    separate();
    m_out.append(value ? "true" : "false");
  }
  void text(std::string_view value) {
    separate();
    string(value);
  }

  template <typename Number>
  void field(std::string_view name, Number value) {
    key(name);
    // A bool is sent to boolean so that it is written as true or false, not as a number.
    if constexpr (std::is_same_v<Number, bool>) {
      boolean(value);
    } else {
      number(value);
    }
  }

 private:
  void separate() {
    if (!m_first) m_out.push_back(',');
    m_first = false;
  }
  void string(std::string_view value) {
    static constexpr char hex[] = "0123456789abcdef";
    m_out.push_back('"');
    for (char c : value) {
      const auto byte = static_cast<unsigned char>(c);
      if (c == '"' || c == '\\') {
        m_out.push_back('\\');
        m_out.push_back(c);
      } else if (c == '\n') {
        m_out.append("\\n");
      } else if (c == '\r') {
        m_out.append("\\r");
      } else if (c == '\t') {
        m_out.append("\\t");
      } else if (byte < 0x20) {
        m_out.append("\\u00");
        m_out.push_back(hex[byte >> 4]);
        m_out.push_back(hex[byte & 0xF]);
      } else {
        m_out.push_back(c);
      }
    }
    m_out.push_back('"');
  }

  std::string& m_out;
  bool m_first = true;
};

} // namespace

std::string font_metrics_json(const FontMetrics& m) {
  std::string out;
  JsonWriter w(out);
  w.begin('{');
  w.key("family");
  w.text(m.family);
  w.field("ascent", m.ascent);
  w.field("descent", m.descent);
  w.field("lineHeight", m.line_height);
  w.field("cellWidth", m.cell_width);
  w.field("monospace", m.monospace);
  w.field("raster", m.raster);
  w.field("syntheticBold", m.synthetic_bold);
  w.field("underlinePosition", m.underline_position);
  w.field("underlineThickness", m.underline_thickness);
  w.end('}');
  return out;
}

std::string glyph_bitmaps_json(std::span<const GlyphBitmap> glyphs) {
  std::size_t coverage_bytes = 0;
  for (const auto& glyph : glyphs) coverage_bytes += glyph.coverage.size();
  std::string out;
  // Allows up to four characters per coverage byte ("255,"), about 96 per glyph for the other
  // keys, and two for the outer brackets; two glyphs of 100 coverage bytes each reserve 800 + 192
  // + 2 = 994.
  out.reserve(coverage_bytes * 4 + glyphs.size() * 96 + 2);
  JsonWriter w(out);
  w.begin('[');
  for (const auto& g : glyphs) {
    w.begin('{');
    w.field("ch", g.ch);
    w.field("width", g.width);
    w.field("height", g.height);
    w.field("left", g.left);
    w.field("top", g.top);
    w.field("advance", g.advance);
    w.field("channels", static_cast<unsigned>(g.channels));
    w.key("coverage");
    w.begin('[');
    // Each byte is widened so that to_chars writes it as a number from 0 to 255.
    for (std::uint8_t byte : g.coverage) w.number(static_cast<unsigned>(byte));
    w.end(']');
    w.end('}');
  }
  w.end(']');
  return out;
}

std::string font_families_json(std::span<const FontFamily> families) {
  std::string out;
  JsonWriter w(out);
  w.begin('[');
  for (const auto& family : families) {
    w.begin('{');
    w.key("name");
    w.text(family.name);
    w.field("monospace", family.monospace);
    // A family without a size list gets no sizes key at all, not null; an empty list still gives
    // [].
    if (family.sizes) {
      w.key("sizes");
      w.begin('[');
      for (std::uint32_t size : *family.sizes) w.number(size);
      w.end(']');
    }
    w.end('}');
  }
  w.end(']');
  return out;
}

} // namespace quorath
