/*
 * Writes JsonValue trees and strings as JSON text. append_value recurses over the tree and hands
 * every string and key to append_string, which copies the plain runs that plain_run_end finds and
 * escapes or re-encodes the bytes between them. The UTF-8 entry points skip decoding non-ASCII
 * bytes and write straight into a buffer sized by json_string_bound. ascii_json_text is a separate
 * pass over JSON text that is already written.
 */
#include "base/json_writer.hpp"

#include <charconv>
#include <cstring>
#include <span>

#include "base/utf8.hpp"

namespace quorath {

namespace {

enum class Layout : unsigned char { Compact, Indented };

// Each level indents by two spaces; depth 3 gives a line break and six spaces.
void new_line(std::string& out, int depth) {
  out += '\n';
  out.append(static_cast<std::size_t>(2 * depth), ' ');
}

// Nesting is bounded by the readers, which refuse more than 128 levels.
void append_value(std::string& out, const JsonValue& value, Layout layout, int depth) {
  const bool indented = layout == Layout::Indented;
  switch (value.type()) {
    case JsonValue::value_t::null:
      out += "null";
      return;
    case JsonValue::value_t::boolean:
      out += value.get<bool>() ? "true" : "false";
      return;
    case JsonValue::value_t::string:
      append_json_string(out, *value.get_ptr<const std::string*>());
      return;
    case JsonValue::value_t::number_integer:
      append_decimal(out, value.get<JsonValue::number_integer_t>());
      return;
    case JsonValue::value_t::number_unsigned:
      append_decimal(out, value.get<JsonValue::number_unsigned_t>());
      return;
    case JsonValue::value_t::array: {
      const auto& items = *value.get_ptr<const JsonValue::array_t*>();
      // Empty containers come out as [] or {} in both layouts, with no line break inside.
      if (items.empty()) {
        out += "[]";
        return;
      }
      out += '[';
      bool first = true;
      for (const JsonValue& item : items) {
        if (!first) out += ',';
        first = false;
        // When indented, each item starts its own line one level deeper and the closing bracket
        // returns to the parent's level, so [1,2] becomes "[", "  1,", "  2" and "]" on four
        // lines.
        if (indented) new_line(out, depth + 1);
        append_value(out, item, layout, depth + 1);
      }
      if (indented) new_line(out, depth);
      out += ']';
      return;
    }
    case JsonValue::value_t::object: {
      const auto& members = *value.get_ptr<const JsonValue::object_t*>();
      if (members.empty()) {
        out += "{}";
        return;
      }
      out += '{';
      bool first = true;
      for (const auto& [key, member] : members) {
        if (!first) out += ',';
        first = false;
        if (indented) new_line(out, depth + 1);
        append_json_string(out, key);
        out += indented ? ": " : ":";
        append_value(out, member, layout, depth + 1);
      }
      if (indented) new_line(out, depth);
      out += '}';
      return;
    }
    default:
      // Fractions keep the JSON library's own shortest round-trip form.
      out += value.dump();
      return;
  }
}

// Whether non-ASCII bytes end a plain run: they do when the text may not be UTF-8 and must be
// checked, not when it is known to be.
enum class Utf8Check : unsigned char { Check, Trusted };

// Bytes that a JSON string cannot hold as they are, or that need a UTF-8 check.
bool ends_plain_run(unsigned char byte, Utf8Check check) {
  // Under Trusted, bytes of 0x80 and above count as plain and are copied; under Check each one
  // stops the run so that it can be decoded.
  return byte < 0x20 || byte == '"' || byte == '\\' || (byte >= 0x80 && check == Utf8Check::Check);
}

// The end of the run from `pos` that is copied unchanged: eight bytes at a time while none of
// them is a control character, a quotation mark, a backslash or (when checked) non-ASCII.
std::size_t plain_run_end(std::string_view text, std::size_t pos, Utf8Check check) {
  constexpr std::uint64_t high_bits = 0x8080808080808080u;
  const std::uint64_t non_ascii_ends = check == Utf8Check::Check ? high_bits : 0;
  while (pos + 8 <= text.size()) {
    std::uint64_t word;
    std::memcpy(&word, text.data() + pos, sizeof word);
    // Any flagged word ends the word loop and the byte loop below finds the exact byte, so the
    // flags above the lowest one and the byte order within the word do not matter.
    if (((word & non_ascii_ends) | json_special_bytes(word)) != 0) break;
    pos += 8;
  }
  while (pos < text.size() && !ends_plain_run(static_cast<unsigned char>(text[pos]), check)) ++pos;
  return pos;
}

// Writes the escape of a byte that a JSON string cannot hold as it is; gives the end.
char* write_escaped(char* out, unsigned char byte) {
  const auto two = [&](char second) {
    out[0] = '\\';
    out[1] = second;
    return out + 2;
  };
  switch (byte) {
    case '"':
      return two('"');
    case '\\':
      return two('\\');
    case '\b':
      return two('b');
    case '\f':
      return two('f');
    case '\n':
      return two('n');
    case '\r':
      return two('r');
    case '\t':
      return two('t');
    default: {
      constexpr char hex[] = "0123456789abcdef";
      std::memcpy(out, "\\u00", 4);
      out[4] = hex[byte >> 4];
      out[5] = hex[byte & 0xF];
      return out + 6;
    }
  }
}

void append_escaped(std::string& out, unsigned char byte) {
  char escaped[6];
  out.append(escaped, write_escaped(escaped, byte));
}

void append_string(std::string& out, std::string_view text, Utf8Check check) {
  out += '"';
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t plain_end = plain_run_end(text, pos, check);
    out.append(text.substr(pos, plain_end - pos));
    pos = plain_end;
    if (pos == text.size()) break;
    const auto byte = static_cast<unsigned char>(text[pos]);
    // A non-ASCII byte stops the run only under Check; its whole character is read so that the
    // next run starts after it.
    if (byte >= 0x80) {
      const Utf8Char ch = read_utf8_char(text, pos);
      const bool literal_replacement = text.substr(pos, ch.length) == "\xEF\xBF\xBD";
      // read_utf8_char gives U+FFFD both for malformed bytes and for an encoded U+FFFD; only the
      // malformed ones are replaced, each maximal malformed subpart by one U+FFFD, while valid
      // characters are copied byte for byte.
      if (ch.cp == replacement_character && !literal_replacement) {
        append_utf8(out, replacement_character);
      } else {
        out.append(text.substr(pos, ch.length));
      }
      pos += ch.length;
      continue;
    }
    append_escaped(out, byte);
    ++pos;
  }
  out += '"';
}

} // namespace

void append_json_string(std::string& out, std::string_view text) {
  append_string(out, text, Utf8Check::Check);
}

void append_json_string_of_utf8(std::string& out, std::string_view text) {
  const std::size_t start = out.size();
  // The string grows by the worst case, and resize_and_overwrite keeps only the size the lambda
  // returns, measured from data with start included: the letter a followed by a line feed reserves
  // 14 bytes and keeps 5.
  out.resize_and_overwrite(start + json_string_bound(text.size()), [&](char* data, std::size_t) {
    return static_cast<std::size_t>(write_json_string_of_utf8(data + start, text) - data);
  });
}

char* write_json_string_of_utf8(char* out, std::string_view text) {
  *out++ = '"';
  std::size_t pos = 0;
  // Under Trusted, every byte that stops a plain run is a quotation mark, a backslash or a control
  // character, so write_escaped takes it and no UTF-8 is decoded.
  while (pos < text.size()) {
    const std::size_t plain_end = plain_run_end(text, pos, Utf8Check::Trusted);
    std::memcpy(out, text.data() + pos, plain_end - pos);
    out += plain_end - pos;
    pos = plain_end;
    if (pos == text.size()) break;
    out = write_escaped(out, static_cast<unsigned char>(text[pos++]));
  }
  *out++ = '"';
  return out;
}

std::size_t json_plain_run_end(std::string_view text, std::size_t pos) {
  return plain_run_end(text, pos, Utf8Check::Trusted);
}

std::string ascii_json_text(std::string text) {
  const std::span bytes(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
  std::size_t pos = ascii_run_end(bytes, 0);
  if (pos == text.size()) return text;
  std::string out;
  // Accented letters take two bytes and come out as six.
  out.reserve(text.size() + text.size() / 4);
  out.append(text, 0, pos);
  const auto append_unit = [&out](char32_t unit) {
    constexpr char hex[] = "0123456789abcdef";
    const char escaped[6] = {
        '\\', 'u', hex[(unit >> 12) & 0xF], hex[(unit >> 8) & 0xF], hex[(unit >> 4) & 0xF], hex[unit & 0xF]};
    out.append(escaped, sizeof escaped);
  };
  while (pos < text.size()) {
    const Utf8Char c = read_utf8_char(text, pos);
    pos += c.length;
    // Characters up to U+FFFF take one escape, those above a surrogate pair: U+1F600 leaves
    // 0xF600, giving 0xD800 + 0x3D = 0xD83D and 0xDC00 + 0x200 = 0xDE00.
    if (c.cp < 0x10000) {
      append_unit(c.cp);
    } else {
      append_unit(0xD800 + ((c.cp - 0x10000) >> 10));
      append_unit(0xDC00 + ((c.cp - 0x10000) & 0x3FF));
    }
    // The ASCII bytes after each character are copied in one append.
    const std::size_t end = ascii_run_end(bytes, pos);
    out.append(text, pos, end - pos);
    pos = end;
  }
  return out;
}

void append_json_value(std::string& out, const JsonValue& value) {
  append_value(out, value, Layout::Compact, 0);
}

std::string write_compact_json(const JsonValue& value) {
  std::string out;
  append_value(out, value, Layout::Compact, 0);
  return out;
}

std::string write_pretty_json(const JsonValue& value) {
  std::string out;
  append_value(out, value, Layout::Indented, 0);
  return out;
}

} // namespace quorath
