#pragma once
// GMCP data that the session itself does not read goes to the page as text, without a JSON tree:
// this writes the compact form of a JSON text directly, byte for byte as the quick reader's value
// would be written by the JSON writer (object keys in byte-wise order, a repeated key keeping its
// last value, texts escaped as the writer escapes them).
#include <string>
#include <string_view>

namespace quorath {

// Appends the compact canonical form of `text` (valid UTF-8, one JSON value with white space
// around it allowed) to `out`. False, with `out` as it was, for anything the quick reader leaves
// to the full reader (fractions, exponents, surrogate escapes, deep nesting) and for malformed
// text.
bool append_canonical_json(std::string& out, std::string_view text);

} // namespace quorath
