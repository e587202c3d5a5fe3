#include "app/config/content_policy.hpp"

namespace quorath {
namespace {

void append_directive(std::string& text, const CspDirective& directive,
                      const std::vector<std::string>* extra) {
  if (!text.empty()) text += "; ";
  text += directive.name;
  for (const auto& source : directive.sources) text += ' ' + source;
  if (extra)
    for (const auto& source : *extra) text += ' ' + source;
}

} // namespace

std::string ContentPolicy::text() const {
  return text_with_script_sources({});
}

std::string ContentPolicy::text_with_script_sources(const std::vector<std::string>& extra) const {
  std::string text;
  for (const auto& directive : directives)
    append_directive(text, directive, directive.name == "script-src" ? &extra : nullptr);
  return text;
}

ContentPolicy content_policy() {
  ContentPolicy policy;
  policy.directives = {
      {"default-src", {"'self'"}},
      // Page calls travel through the web view's script message handlers, which are not
      // network requests; the only origin a page fetches from is its own scheme.
      {"connect-src", {"'self'"}},
      {"img-src", {"'self'", "data:"}},
      {"style-src", {"'self'", "'unsafe-inline'"}},
      {"script-src", {"'self'"}},
      {"object-src", {"'none'"}},
      {"base-uri", {"'none'"}},
      {"form-action", {"'none'"}},
  };
  return policy;
}

} // namespace quorath
