/*
 * Keeps id-to-entry records under one mutex: open_connection inserts, lookups copy a sender, and
 * the connection task removes its own entry when it ends. An entry that is displaced is moved into
 * an optional declared before the lock_guard. Because locals are destroyed in reverse order, the
 * lock is released first and the old sender is destroyed only afterwards.
 */
#include "app/connection/connection_table.hpp"

#include <atomic>
#include <optional>
#include <utility>

namespace quorath {

void ConnectionTable::insert(ConnectionId id, ConnectionEntry entry) {
  // A replaced or removed sender is released after the lock is given up (declared first).
  std::optional<ConnectionEntry> replaced;
  std::lock_guard lock(m_mutex);
  auto found = m_entries.find(id);
  if (found == m_entries.end()) {
    m_entries.emplace(id, std::move(entry));
  } else {
    // The old entry moves into `replaced`, so its sender dies after the mutex is released.
    replaced.emplace(std::exchange(found->second, std::move(entry)));
  }
}

std::expected<CommandSender, std::string> ConnectionTable::find(ConnectionId id) const {
  std::lock_guard lock(m_mutex);
  auto found = m_entries.find(id);
  // The same text as a closed queue, so callers see one error for both cases.
  if (found == m_entries.end()) return std::unexpected(std::string(not_connected_text));
  return found->second.sender;
}

std::size_t ConnectionTable::disconnect_window(std::string_view window_label) {
  std::size_t told = 0;
  std::lock_guard lock(m_mutex);
  for (auto& [id, entry] : m_entries) {
    // A send that fails because the task's queue is already closed is not counted.
    if (entry.window_label == window_label && entry.sender.send(Disconnect{})) ++told;
  }
  return told;
}

void ConnectionTable::remove(ConnectionId id) {
  std::optional<ConnectionEntry> removed;
  std::lock_guard lock(m_mutex);
  auto found = m_entries.find(id);
  if (found == m_entries.end()) return;
  // Moved out before erase so the sender's destruction happens outside the lock.
  removed.emplace(std::move(found->second));
  m_entries.erase(found);
}

std::size_t ConnectionTable::size() const {
  std::lock_guard lock(m_mutex);
  return m_entries.size();
}

ConnectionTable& connection_table() {
  static ConnectionTable table;
  return table;
}

std::expected<CommandSender, std::string> find_connection(ConnectionId id) {
  return connection_table().find(id);
}

void on_window_destroyed(const ShellWindow& window, WindowEvent event) {
  if (event == WindowEvent::Destroyed) connection_table().disconnect_window(window.label());
}

ConnectionId next_connection_id() {
  static std::atomic<ConnectionId> counter{0};
  // fetch_add gives the previous value, so the first call returns 0 + 1 = 1; relaxed order
  // suffices because only distinct values are needed.
  return counter.fetch_add(1, std::memory_order_relaxed) + 1;
}

} // namespace quorath
