#include "app/connection/connection_manager.hpp"

#include "app/connection/connection_task.hpp"
#include "platform/runtime/runtime.hpp"

namespace quorath {

std::optional<LoginCredentials> login_credentials(const std::optional<std::string>& username,
                                                  const std::string& world_id,
                                                  const PasswordSource& passwords) {
  if (!username || username->empty()) return std::nullopt;
  return LoginCredentials{*username, passwords ? passwords(world_id) : std::nullopt};
}

ConnectionId open_connection(ConnectionTable& table, ConnectRequest request) {
  const ConnectionId id = next_connection_id();
  auto [sender, receiver] = UnboundedQueue<ConnectionCommand>::create();
  table.insert(id, ConnectionEntry{std::move(request.window_label), std::move(sender)});
  spawn_detached(run_connection(ConnectionStart{
      .id = id,
      .host = std::move(request.host),
      .port = request.port,
      .config = std::move(request.config),
      .login = std::move(request.login),
      .channel = std::move(request.channel),
      .commands = std::move(receiver),
      .table = &table,
  }));
  return id;
}

std::expected<void, std::string> queue_command(const ConnectionTable& table, ConnectionId id,
                                               ConnectionCommand command) {
  auto sender = table.find(id);
  if (!sender) return std::unexpected(std::move(sender.error()));
  if (!sender->send(std::move(command))) return std::unexpected(std::string(not_connected_text));
  return {};
}

std::expected<void, std::string> queue_lines(const ConnectionTable& table, ConnectionId id,
                                             std::vector<std::string> lines) {
  for (std::string& line : lines) {
    if (auto queued = queue_command(table, id, SendLine{std::move(line)}); !queued) return queued;
  }
  return {};
}

void queue_disconnect(const ConnectionTable& table, ConnectionId id) {
  // An unknown id or an ended task is no error for a disconnect.
  (void)queue_command(table, id, Disconnect{});
}

} // namespace quorath
