#pragma once
// GMCP data is kept and goes to the page as text, without a JSON tree: this writes the compact
// form of a JSON text directly, byte for byte as the quick reader's value would be written by the
// JSON writer (object keys in byte-wise order, a repeated key keeping its last value, texts
// escaped as the writer escapes them), and reads members back from such text.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorath {

// The working storage of the canonical writer, kept by its owner so that message after message
// is written without allocating.
class CanonicalJsonWriter {
 public:
  // As append_canonical_json below.
  bool append(std::string& out, std::string_view text);

 private:
  friend class CanonicalWriter;
  // One member of an object being written: its decoded key (in the input, or in `m_keys` when
  // it had escapes) and where its `"key":value` text lies in the output.
  struct Member {
    const char* key;
    std::size_t key_size;
    std::size_t begin;
    std::size_t end;
  };
  std::string m_scratch;
  std::string m_keys;
  std::string m_written;
  std::vector<Member> m_members;
};

// Appends the compact canonical form of `text` (valid UTF-8, one JSON value with white space
// around it allowed) to `out`. False, with `out` as it was, for anything the quick reader leaves
// to the full reader (fractions, exponents, surrogate escapes, deep nesting) and for malformed
// text.
bool append_canonical_json(std::string& out, std::string_view text);

// Reading a canonical text, as the writer above makes it or as the JSON writer writes any value
// compactly: valid, without white space, without repeated keys. The session reads the few members
// it needs this way, without a JSON tree.

// The end of the value that starts at `pos`.
std::size_t canonical_value_end(std::string_view json, std::size_t pos);

// The text of the value of member `key`, when `json` is an object that has one.
std::optional<std::string_view> canonical_member(std::string_view json, std::string_view key);

// The decoded text, when `value` is a JSON string; it lies in `scratch` when it had escapes.
std::optional<std::string_view> canonical_string(std::string_view value, std::string& scratch);

// Calls `visit` with the text of each item, when `json` is an array; false otherwise.
template <typename Visit>
bool for_each_canonical_item(std::string_view json, Visit visit) {
  if (json.empty() || json.front() != '[') return false;
  if (json[1] == ']') return true;
  for (std::size_t pos = 1;;) {
    const std::size_t end = canonical_value_end(json, pos);
    visit(json.substr(pos, end - pos));
    if (json[end] == ']') return true;
    pos = end + 1;
  }
}

// Sets member `key` of `json`, an object, to the value text `value`: an existing member's value
// is replaced, a new member goes where its key sorts.
void set_canonical_member(std::string& json, std::string_view key, std::string_view value);

} // namespace quorath
