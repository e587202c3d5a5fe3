#pragma once
// Where a window shell serves the program's pages from: a URI scheme of its own and one host.
#include <string>
#include <string_view>

namespace quorath {

// The pages are served from this URI scheme and host: "quorath://localhost/index.html".
struct PageOrigin {
  std::string scheme = "quorath";
  std::string host = "localhost";

  // "quorath://localhost"
  [[nodiscard]] std::string origin() const;
  // The address of a page relative to the program's pages: "index.html" ->
  // "quorath://localhost/index.html".
  [[nodiscard]] std::string url_of(std::string_view page) const;
};

} // namespace quorath
