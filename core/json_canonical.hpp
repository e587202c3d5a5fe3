#pragma once
// GMCP data that the session itself does not read goes to the page as text, without a JSON tree:
// this writes the compact form of a JSON text directly, byte for byte as the quick reader's value
// would be written by the JSON writer (object keys in byte-wise order, a repeated key keeping its
// last value, texts escaped as the writer escapes them).
#include <cstddef>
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
  // One member of an object being written: its decoded key (in the input, or at an offset of
  // `keys` when it had escapes) and where its `"key":value` text lies in the output.
  struct Member {
    std::size_t key_offset;
    std::size_t key_size;
    bool key_stored;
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

} // namespace quorath
