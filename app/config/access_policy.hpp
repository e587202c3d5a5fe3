#pragma once
// What page code may call: the program's own commands and a fixed list of the shell's page
// operations. The shell checks every page call against it, in every window alike. The commands
// are the names of the command table, handed in by whoever builds the policy: the table lives
// above this unit, beside the handlers that use the configuration.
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
  // Allows none of the program's commands: enough where only the address scope is asked.
  AccessPolicy() = default;
  // Allows exactly `commands`, which must outlive the policy (the table's own names do).
  explicit AccessPolicy(std::span<const std::string_view> commands) : m_commands(commands) {}

  // The commands of the dispatcher, in the order of its table.
  [[nodiscard]] std::span<const std::string_view> commands() const { return m_commands; }
  // The 100 shell operations that page code may call; nothing else of the shell is allowed.
  [[nodiscard]] static std::span<const ShellOperation> shell_operations();
  // The address patterns that "opener.open_url" accepts: "mailto:*", "tel:*", "http://*",
  // "https://*" ('*' matches any run of characters, everything else matches itself exactly).
  [[nodiscard]] static std::span<const std::string_view> open_url_scope();

  // Byte-exact name comparisons: case matters and nothing is trimmed.
  [[nodiscard]] bool allows_command(std::string_view name) const;
  [[nodiscard]] bool allows_shell_operation(std::string_view name) const;
  [[nodiscard]] bool allows_open_url(std::string_view url) const;

 private:
  std::span<const std::string_view> m_commands;
};

// Whether `text` matches `pattern`, where '*' stands for any run of bytes (also none).
[[nodiscard]] bool matches_glob(std::string_view pattern, std::string_view text);

} // namespace quorath
