#pragma once
// The compiled password-prompt pattern. White-space classes follow Unicode's White_Space
// property, so a prompt that ends in a no-break space still counts.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace re2 {
class RE2;
}

namespace quorath {

class PromptPattern {
 public:
  // The pattern compiled, or none when it does not compile. Never reports anything.
  static std::optional<PromptPattern> compile(std::string_view pattern);

  // Whether the pattern matches anywhere in the UTF-8 text.
  bool matches_anywhere(std::string_view text) const;

  // The text the pattern was compiled from.
  const std::string& source() const { return m_source; }

 private:
  PromptPattern(std::string source, std::shared_ptr<const re2::RE2> regex);
  std::string m_source;
  // Compiled patterns are immutable, so copies of a Session share one.
  std::shared_ptr<const re2::RE2> m_regex;
};

// The pattern with every \s (and \S outside brackets) widened from ASCII white space to the
// characters of Unicode's White_Space property.
std::string widen_white_space_classes(std::string_view pattern);

} // namespace quorath
