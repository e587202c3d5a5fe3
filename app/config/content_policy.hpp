#pragma once
// The content-security policy under which the shell serves every page.
#include <string>
#include <string_view>
#include <vector>

namespace quorath {

struct CspDirective {
  std::string name;
  std::vector<std::string> sources;
};

struct ContentPolicy {
  // In the order in which they are written.
  std::vector<CspDirective> directives;
  // Script hashes ("'sha256-...'") of scripts that the shell itself writes into every page;
  // the shell adds them, with the page's own list from the asset table, to "script-src".
  std::vector<std::string> shell_script_hashes;

  // The policy text: each directive and its sources separated by blanks, directives by "; ".
  [[nodiscard]] std::string text() const;
  // The same text with extra sources appended to "script-src" (the script hashes of a page).
  [[nodiscard]] std::string text_with_script_sources(const std::vector<std::string>& extra) const;
};

// The policy of the pages: eight directives, scripts only from the program's own pages.
[[nodiscard]] ContentPolicy content_policy();

} // namespace quorath
