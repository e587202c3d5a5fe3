/*
 * Each function turns a dispatcher call into work on the process connection table and answers at
 * once, never waiting for a socket or the keychain. Connect and reconfigure first build the login
 * whose password is still to come, then touch the table. The other four commands only queue a
 * command to the connection's task. Disconnect always answers null; the rest answer null or the
 * table's error text.
 */
#include "app/connection/connection_commands.hpp"

#include "app/connection/connection_manager.hpp"
#include "app/connection/page_event_channel.hpp"
#include "app/passwords/world_passwords.hpp"

namespace quorath {

namespace {

// The login for a user name; its password follows from the keychain's lane.
std::optional<PendingLogin> login_to_come(const std::optional<std::string>& username,
                                          const std::string& world_id) {
  // The empty PasswordSource makes the password none here, so the keychain is not read; only the
  // name is kept, and an absent or empty user name gives no login at all.
  std::optional<LoginCredentials> named = login_credentials(username, world_id, nullptr);
  if (!named) return std::nullopt;
  // The password arrives later through the receiver that stored_world_password_later gives, and
  // the connection task waits on it.
  return PendingLogin(std::move(named->name), stored_world_password_later(world_id));
}

} // namespace

CommandAnswer connect_command(const ShellWindow& window, std::string host, std::uint16_t port,
                              SessionConfig config, const std::string& world_id,
                              const std::optional<std::string>& username, UiEventChannel on_event) {
  // The keychain read is queued before the table is touched.
  std::optional<PendingLogin> login = login_to_come(username, world_id);
  auto channel = std::make_unique<PageEventChannel>(std::move(on_event));
  // The budget is taken before the channel is moved into the request, because the designated
  // initializers below run in order and would leave the pointer empty.
  std::shared_ptr<ByteBudget> unread = channel->unread();
  const ConnectionId id = open_connection(connection_table(), ConnectRequest{.window_label = window.label(),
                                                                             .host = std::move(host),
                                                                             .port = port,
                                                                             .config = std::move(config),
                                                                             .login = std::move(login),
                                                                             .channel = std::move(channel),
                                                                             .unread = std::move(unread)});
  // The id is answered as soon as the task is spawned; the connection's progress reaches the page
  // through its event channel.
  return CommandAnswer::json(JsonValue(id));
}

CommandAnswer disconnect_command(std::uint32_t id) {
  // Any failure is dropped inside queue_disconnect, so this answers null even for an unknown id.
  queue_disconnect(connection_table(), id);
  return CommandAnswer::null();
}

CommandAnswer send_lines_command(std::uint32_t id, std::vector<std::string> lines) {
  // Lines before a failing one stay queued; the answer only reports the first failure.
  return CommandAnswer::null_or_error(queue_lines(connection_table(), id, std::move(lines)));
}

CommandAnswer set_allow_gmcp_command(std::uint32_t id, bool allowed) {
  return CommandAnswer::null_or_error(queue_command(connection_table(), id, SetAllowGmcp{allowed}));
}

CommandAnswer set_comm_in_main_command(std::uint32_t id, bool enabled) {
  return CommandAnswer::null_or_error(queue_command(connection_table(), id, SetCommInMain{enabled}));
}

CommandAnswer reconfigure_command(std::uint32_t id, SessionConfig config, const std::string& world_id,
                                  const std::optional<std::string>& username) {
  // The keychain read is queued before the lookup, as for connect.
  std::optional<PendingLogin> login = login_to_come(username, world_id);
  // Without a user name the Reconfigure carries no login.
  return CommandAnswer::null_or_error(
      queue_command(connection_table(), id, Reconfigure{std::move(config), std::move(login)}));
}

} // namespace quorath
