#include "base/json_reader.hpp"

#include <algorithm>
#include <optional>

#include "base/json_depth.hpp"

namespace quorath {

namespace {

constexpr std::string_view recursion_limit_text = "recursion limit exceeded";

// nlohmann's texts read "[json.exception.parse_error.101] parse error at line 1, column 4:
// syntax error while parsing value - unexpected 'x'; expected end of input". The page gets the
// reason alone, named the way the page's other JSON errors are.
std::string parse_error_reason(std::string_view what) {
  // "unexpected end of input" holds "expected end of input", so it is looked for first.
  if (what.find("attempting to parse an empty input") != std::string_view::npos ||
      what.find("unexpected end of input") != std::string_view::npos)
    return "EOF while parsing a value";
  if (what.find("expected end of input") != std::string_view::npos) return "trailing characters";
  auto colon = what.find(": ");
  std::string_view reason = colon == std::string_view::npos ? what : what.substr(colon + 2);
  if (reason.starts_with("syntax error while parsing value - "))
    reason.remove_prefix(std::string_view("syntax error while parsing value - ").size());
  return std::string(reason);
}

// nlohmann's own tree builder with a count of open arrays and objects: parsing stops at the
// first one past the limit. The builder itself keeps its open values on a heap stack, so the
// parse never recurses.
class BoundedTreeBuilder {
 public:
  using number_integer_t = JsonValue::number_integer_t;
  using number_unsigned_t = JsonValue::number_unsigned_t;
  using number_float_t = JsonValue::number_float_t;
  using string_t = JsonValue::string_t;
  using binary_t = JsonValue::binary_t;

  BoundedTreeBuilder(JsonValue& result, std::size_t max_depth)
      : m_tree(result, false), m_max_depth(max_depth) {}

  bool null() { return m_tree.null(); }
  bool boolean(bool value) { return m_tree.boolean(value); }
  bool number_integer(number_integer_t value) { return m_tree.number_integer(value); }
  bool number_unsigned(number_unsigned_t value) { return m_tree.number_unsigned(value); }
  bool number_float(number_float_t value, const string_t& text) { return m_tree.number_float(value, text); }
  bool string(string_t& value) { return m_tree.string(value); }
  bool binary(binary_t& value) { return m_tree.binary(value); }
  bool key(string_t& value) { return m_tree.key(value); }
  bool start_object(std::size_t size) { return open() && m_tree.start_object(size); }
  bool end_object() { return close() && m_tree.end_object(); }
  bool start_array(std::size_t size) { return open() && m_tree.start_array(size); }
  bool end_array() { return close() && m_tree.end_array(); }

  bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& error) {
    // `position` counts the bytes read, the one the reader stopped at included.
    const std::size_t offset = position > 0 ? position - 1 : 0;
    // 406: a number that a 64-bit float cannot hold (1e999, -1e400).
    if (error.id == 406)
      m_error = JsonReadError{"number out of range", offset};
    else
      m_error = JsonReadError{parse_error_reason(error.what()), offset};
    return false;
  }

  bool too_deep() const { return m_too_deep; }
  const std::optional<JsonReadError>& error() const { return m_error; }

 private:
  bool open() {
    if (++m_depth <= m_max_depth) return true;
    m_too_deep = true;
    return false;
  }
  bool close() {
    --m_depth;
    return true;
  }

  nlohmann::detail::json_sax_dom_parser<JsonValue> m_tree;
  std::size_t m_max_depth;
  std::size_t m_depth{0};
  bool m_too_deep{false};
  std::optional<JsonReadError> m_error;
};

} // namespace

std::expected<JsonValue, JsonReadError> read_json(std::string_view text, std::size_t max_depth) {
  JsonValue result;
  BoundedTreeBuilder builder(result, max_depth);
  const bool read = JsonValue::sax_parse(text.begin(), text.end(), &builder);
  // nlohmann's reader takes a NUL byte outside a string for the end of the input, which would
  // accept `{"a":1}` followed by a NUL and anything at all; inside a string it is refused anyway.
  const std::size_t nul = text.find('\0');
  if (builder.too_deep())
    return std::unexpected(JsonReadError{std::string(recursion_limit_text),
                                         json_too_deep_at(text, max_depth).value_or(text.size())});
  if (!read) {
    JsonReadError error = builder.error().value_or(JsonReadError{"invalid JSON", 0});
    if (error.offset == nul) error.reason = "unexpected NUL byte";
    return std::unexpected(std::move(error));
  }
  if (nul != std::string_view::npos) return std::unexpected(JsonReadError{"trailing characters", nul});
  return result;
}

std::string json_read_error_text(std::string_view text, const JsonReadError& error) {
  const std::size_t offset = std::min(error.offset, text.size());
  std::size_t line = 1;
  std::size_t line_start = 0;
  for (std::size_t i = 0; i < offset; ++i) {
    if (text[i] == '\n') {
      ++line;
      line_start = i + 1;
    }
  }
  return error.reason + " at line " + std::to_string(line) + " column " +
         std::to_string(offset - line_start + 1);
}

} // namespace quorath
