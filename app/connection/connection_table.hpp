#pragma once
// The process-wide table of open connections: id to the label of the window that opened the
// connection and the sending end of its command queue. One mutex guards it, held only to
// insert, look up, queue Disconnect for a destroyed window, or remove; never across I/O.
#include <expected>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

#include "app/connection/connection_command.hpp"
#include "platform/bridge/application_builder.hpp"
#include "platform/bridge/shell_window.hpp"

namespace quorath {

struct ConnectionEntry {
  std::string window_label;
  CommandSender sender;
};

// The error text of a lookup that finds no live connection.
inline constexpr std::string_view not_connected_text = "not connected";

class ConnectionTable {
 public:
  // Adds the entry; an entry that already has that id is replaced.
  void insert(ConnectionId id, ConnectionEntry entry);
  // A new sender of the connection's queue, or "not connected".
  [[nodiscard]] std::expected<CommandSender, std::string> find(ConnectionId id) const;
  // Queues Disconnect to every connection opened from the window with exactly this label;
  // gives how many were told.
  std::size_t disconnect_window(std::string_view window_label);
  void remove(ConnectionId id);
  [[nodiscard]] std::size_t size() const;

 private:
  mutable std::mutex m_mutex;
  std::map<ConnectionId, ConnectionEntry> m_entries;
};

// The one table of the process, created empty on first use.
ConnectionTable& connection_table();

// Looks the id up in the process table and copies its sender.
[[nodiscard]] std::expected<CommandSender, std::string> find_connection(ConnectionId id);

// The window-event hook's part for connections: when a window is destroyed, every connection
// opened from it gets Disconnect; other events change nothing.
void on_window_destroyed(const ShellWindow& window, WindowEvent event);

// The next connection id of the process counter (1 first).
[[nodiscard]] ConnectionId next_connection_id();

} // namespace quorath
