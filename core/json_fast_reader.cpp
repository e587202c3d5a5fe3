/*
 * Reads a JSON text into a JsonValue by recursive descent. Texts and whole numbers come from the
 * shared token readers, so this reader accepts the same input as the canonical writer.
 * read_json_fast makes one FastReader per call. read_document skips space, reads one value and
 * requires only space after it. read_value picks the object, array, text, literal or number reader
 * from the first byte, and each reader advances the shared position m_pos. Any failure returns
 * false all the way up, and the whole read then gives none.
 */
#include "core/json_fast_reader.hpp"

#include <string>
#include <utility>

#include "core/json_tokens.hpp"

namespace quorath {

namespace {

// The outermost object or array counts as depth 1, so 128 nested containers pass and a 129th
// fails.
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
  // Unchecked index: every caller tests at_end first.
  char peek() const { return m_text[m_pos]; }

  void skip_space() { skip_json_space(m_text, m_pos); }

  // substr clamps at the end of the text, so a cut-off word such as "tru" compares unequal and
  // fails instead of reading past the end.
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
      // The value is set before the word is checked; when the check fails the whole read gives
      // none, so the early assignment never escapes.
      case 't':
        value = true;
        return read_literal("true");
      case 'f':
        value = false;
        return read_literal("false");
      case 'n':
        value = nullptr;
        return read_literal("null");
      // Anything else, including '-' and digits, goes to read_number, which rejects a byte that
      // starts no number.
      default:
        return read_number(value);
    }
  }

  bool read_object(JsonValue& value, int depth) {
    if (depth > max_depth) return false;
    ++m_pos;
    value = JsonValue::object();
    // Members are added in place through this reference into the object stored in `value`.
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
      // A member is read at this container's depth; read_value adds one only when the member is
      // itself a container.
      if (!read_value(member, depth)) return false;
      // A repeated key keeps its last value, as the full reader does.
      members.insert_or_assign(members.end(), std::move(key), std::move(member));
      skip_space();
      // For unterminated input such as {"a":1 this returns false before peek would read past the
      // end.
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

  bool read_string(std::string& out) {
    // The decoded text may be a view into m_scratch, which the next text overwrites, so it is
    // copied into `out` at once.
    const auto text = read_json_text(m_text, m_pos, m_scratch);
    if (!text) return false;
    out.assign(*text);
    return true;
  }

  // Whole numbers only; the full reader decides fractions, exponents and out-of-range values.
  bool read_number(JsonValue& value) {
    // The type follows the sign: -5 is stored as a signed integer and 0 or 5 as unsigned.
    const auto number = read_json_whole_number(m_text, m_pos);
    if (!number) return false;
    if (number->negative) {
      value = static_cast<JsonValue::number_integer_t>(number->signed_value);
    } else {
      value = static_cast<JsonValue::number_unsigned_t>(number->unsigned_value);
    }
    return true;
  }

  std::string_view m_text;
  std::size_t m_pos = 0;
  std::string m_scratch;
};

} // namespace

std::optional<JsonValue> read_json_fast(std::string_view text) {
  return FastReader(text).read_document();
}

} // namespace quorath
