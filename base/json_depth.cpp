/*
 * Walks the text once, tracking whether it is inside a string so that brackets there are not
 * counted.
 */
#include "base/json_depth.hpp"

namespace quorath {

std::optional<std::size_t> json_too_deep_at(std::string_view text, std::size_t max_depth) {
  std::size_t depth = 0;
  bool in_string = false;
  bool escaped = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (in_string) {
      if (escaped)
        escaped = false;
      else if (c == '\\')
        escaped = true;
      else if (c == '"')
        in_string = false;
    } else if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      if (++depth > max_depth) return i;
    } else if ((c == ']' || c == '}') && depth > 0) {
      // A closer with nothing open leaves depth at 0 instead of wrapping; with max_depth 1,
      // "[[1]]" gives offset 1.
      --depth;
    }
  }
  return std::nullopt;
}

} // namespace quorath
