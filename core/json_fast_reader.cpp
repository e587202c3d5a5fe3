#include "core/json_fast_reader.hpp"

#include <charconv>
#include <cstdint>
#include <string>
#include <utility>

#include "base/utf8.hpp"

namespace quorath {

namespace {

constexpr int max_depth = 128;

class FastReader {
 public:
  explicit FastReader(std::string_view text) : m_text(text) {}

  std::optional<JsonValue> read_document() {
    JsonValue value;
    skip_space();
    if (!read_value(value, 0)) return std::nullopt;
    skip_space();
    if (m_pos != m_text.size()) return std::nullopt;
    return value;
  }

 private:
  bool at_end() const { return m_pos >= m_text.size(); }
  char peek() const { return m_text[m_pos]; }

  void skip_space() {
    while (!at_end()) {
      const char c = peek();
      if (c != ' ' && c != '\t' && c != '\n' && c != '\r') return;
      ++m_pos;
    }
  }

  bool read_literal(std::string_view word) {
    if (m_text.substr(m_pos, word.size()) != word) return false;
    m_pos += word.size();
    return true;
  }

  bool read_value(JsonValue& value, int depth) {
    if (at_end()) return false;
    switch (peek()) {
      case '{':
        return read_object(value, depth + 1);
      case '[':
        return read_array(value, depth + 1);
      case '"': {
        std::string text;
        if (!read_string(text)) return false;
        value = std::move(text);
        return true;
      }
      case 't':
        value = true;
        return read_literal("true");
      case 'f':
        value = false;
        return read_literal("false");
      case 'n':
        value = nullptr;
        return read_literal("null");
      default:
        return read_number(value);
    }
  }

  bool read_object(JsonValue& value, int depth) {
    if (depth > max_depth) return false;
    ++m_pos;
    value = JsonValue::object();
    auto& members = *value.get_ptr<JsonValue::object_t*>();
    skip_space();
    if (!at_end() && peek() == '}') {
      ++m_pos;
      return true;
    }
    while (true) {
      skip_space();
      if (at_end() || peek() != '"') return false;
      std::string key;
      if (!read_string(key)) return false;
      skip_space();
      if (at_end() || peek() != ':') return false;
      ++m_pos;
      skip_space();
      JsonValue member;
      if (!read_value(member, depth)) return false;
      // A repeated key keeps its last value, as the full reader does.
      members.insert_or_assign(members.end(), std::move(key), std::move(member));
      skip_space();
      if (at_end()) return false;
      if (peek() == '}') {
        ++m_pos;
        return true;
      }
      if (peek() != ',') return false;
      ++m_pos;
    }
  }

  bool read_array(JsonValue& value, int depth) {
    if (depth > max_depth) return false;
    ++m_pos;
    value = JsonValue::array();
    auto& items = *value.get_ptr<JsonValue::array_t*>();
    skip_space();
    if (!at_end() && peek() == ']') {
      ++m_pos;
      return true;
    }
    while (true) {
      skip_space();
      JsonValue item;
      if (!read_value(item, depth)) return false;
      items.push_back(std::move(item));
      skip_space();
      if (at_end()) return false;
      if (peek() == ']') {
        ++m_pos;
        return true;
      }
      if (peek() != ',') return false;
      ++m_pos;
    }
  }

  bool read_hex4(std::uint32_t& unit) {
    if (m_text.size() - m_pos < 4) return false;
    unit = 0;
    for (int i = 0; i < 4; ++i) {
      const char c = m_text[m_pos++];
      unit <<= 4;
      if (c >= '0' && c <= '9') {
        unit |= static_cast<std::uint32_t>(c - '0');
      } else if (c >= 'a' && c <= 'f') {
        unit |= static_cast<std::uint32_t>(c - 'a' + 10);
      } else if (c >= 'A' && c <= 'F') {
        unit |= static_cast<std::uint32_t>(c - 'A' + 10);
      } else {
        return false;
      }
    }
    return true;
  }

  bool read_escape(std::string& out) {
    if (at_end()) return false;
    const char c = m_text[m_pos++];
    switch (c) {
      case '"':
        out += '"';
        return true;
      case '\\':
        out += '\\';
        return true;
      case '/':
        out += '/';
        return true;
      case 'b':
        out += '\b';
        return true;
      case 'f':
        out += '\f';
        return true;
      case 'n':
        out += '\n';
        return true;
      case 'r':
        out += '\r';
        return true;
      case 't':
        out += '\t';
        return true;
      case 'u': {
        std::uint32_t unit = 0;
        if (!read_hex4(unit)) return false;
        // Surrogate pairs and their faults are left to the full reader.
        if (unit >= 0xD800 && unit <= 0xDFFF) return false;
        append_utf8(out, static_cast<char32_t>(unit));
        return true;
      }
      default:
        return false;
    }
  }

  bool read_string(std::string& out) {
    ++m_pos;
    while (true) {
      const std::size_t start = m_pos;
      while (!at_end()) {
        const auto c = static_cast<unsigned char>(peek());
        if (c == '"' || c == '\\' || c < 0x20) break;
        ++m_pos;
      }
      out.append(m_text.substr(start, m_pos - start));
      if (at_end()) return false;
      const char c = peek();
      ++m_pos;
      if (c == '"') return true;
      if (c != '\\' || !read_escape(out)) return false;
    }
  }

  // Whole numbers only; the full reader decides fractions, exponents and out-of-range values.
  bool read_number(JsonValue& value) {
    const std::size_t start = m_pos;
    const bool negative = peek() == '-';
    if (negative) ++m_pos;
    const std::size_t digits = m_pos;
    while (!at_end() && peek() >= '0' && peek() <= '9') ++m_pos;
    const std::size_t count = m_pos - digits;
    if (count == 0 || (m_text[digits] == '0' && (count > 1 || negative))) return false;
    if (!at_end() && (peek() == '.' || peek() == 'e' || peek() == 'E')) return false;
    const char* first = m_text.data() + start;
    const char* last = m_text.data() + m_pos;
    if (negative) {
      std::int64_t number = 0;
      const auto result = std::from_chars(first, last, number);
      if (result.ec != std::errc() || result.ptr != last) return false;
      value = static_cast<JsonValue::number_integer_t>(number);
    } else {
      std::uint64_t number = 0;
      const auto result = std::from_chars(first, last, number);
      if (result.ec != std::errc() || result.ptr != last) return false;
      value = static_cast<JsonValue::number_unsigned_t>(number);
    }
    return true;
  }

  std::string_view m_text;
  std::size_t m_pos = 0;
};

} // namespace

std::optional<JsonValue> read_json_fast(std::string_view text) {
  return FastReader(text).read_document();
}

} // namespace quorath
