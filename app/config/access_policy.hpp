#pragma once
// What page code may call: the program's own commands and a fixed list of the shell's page
// operations. The shell checks every page call against it, in every window alike.
#include <span>
#include <string_view>

namespace quorath {

// One operation of the shell's own page API, named "<area>.<operation>" (for example
// "window.set_title" or "opener.open_url").
struct ShellOperation {
  std::string_view area;
  std::string_view name; // the full name, area included
};

class AccessPolicy {
 public:
  // The 34 commands of the dispatcher, in the order of its table.
  [[nodiscard]] static std::span<const std::string_view> commands();
  // The 100 shell operations that page code may call; nothing else of the shell is allowed.
  [[nodiscard]] static std::span<const ShellOperation> shell_operations();
  // The address patterns that "opener.open_url" accepts: "mailto:*", "tel:*", "http://*",
  // "https://*" ('*' matches any run of characters, everything else matches itself exactly).
  [[nodiscard]] static std::span<const std::string_view> open_url_scope();

  // Byte-exact name comparisons: case matters and nothing is trimmed.
  [[nodiscard]] bool allows_command(std::string_view name) const;
  [[nodiscard]] bool allows_shell_operation(std::string_view name) const;
  [[nodiscard]] bool allows_open_url(std::string_view url) const;
};

// Whether `text` matches `pattern`, where '*' stands for any run of bytes (also none).
[[nodiscard]] bool matches_glob(std::string_view pattern, std::string_view text);

} // namespace quorath
