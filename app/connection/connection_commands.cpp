#include "app/connection/connection_commands.hpp"

#include "app/connection/connection_manager.hpp"
#include "app/connection/session_config_reader.hpp"
#include "app/passwords/world_passwords.hpp"
#include "platform/bridge/argument_reader.hpp"

namespace quorath {

namespace {

// The page's channel as the connection task's message sink; releasing it releases the channel.
class PageChannel final : public ConnectionEventChannel {
 public:
  explicit PageChannel(UiEventChannel channel) : m_channel(std::move(channel)) {}
  void send_json_text(std::string text) override { (void)m_channel.send(text); }

 private:
  UiEventChannel m_channel;
};

std::optional<std::string> keychain_password(const std::string& world_id) {
  return stored_world_password(world_id);
}

CommandAnswer answer_of(const std::expected<void, std::string>& result) {
  return result ? CommandAnswer::null() : CommandAnswer::error(result.error());
}

} // namespace

CommandAnswer answer_connect(const CommandCall& call) {
  const ArgumentReader args(call);
  auto window = args.calling_window();
  if (!window) return CommandAnswer::error(window.error());
  auto host = args.text("host");
  if (!host) return CommandAnswer::error(host.error());
  auto port = args.u16("port");
  if (!port) return CommandAnswer::error(port.error());
  auto config = args.record("config", parse_session_config);
  if (!config) return CommandAnswer::error(config.error());
  auto world_id = args.text("worldId");
  if (!world_id) return CommandAnswer::error(world_id.error());
  auto username = args.optional_text("username");
  if (!username) return CommandAnswer::error(username.error());
  auto channel = args.channel("onEvent");
  if (!channel) return CommandAnswer::error(channel.error());

  // The keychain is read before the table is touched.
  std::optional<LoginCredentials> login = login_credentials(*username, *world_id, keychain_password);
  const ConnectionId id =
      open_connection(connection_table(),
                      ConnectRequest{window->label(), std::move(*host), *port, std::move(*config),
                                     std::move(login), std::make_unique<PageChannel>(std::move(*channel))});
  return CommandAnswer::json(JsonValue(id));
}

CommandAnswer answer_disconnect(const CommandCall& call) {
  auto id = ArgumentReader(call).u32("id");
  if (!id) return CommandAnswer::error(id.error());
  queue_disconnect(connection_table(), *id);
  return CommandAnswer::null();
}

CommandAnswer answer_send_lines(const CommandCall& call) {
  const ArgumentReader args(call);
  auto id = args.u32("id");
  if (!id) return CommandAnswer::error(id.error());
  auto lines = args.texts("lines");
  if (!lines) return CommandAnswer::error(lines.error());
  return answer_of(queue_lines(connection_table(), *id, std::move(*lines)));
}

CommandAnswer answer_set_allow_gmcp(const CommandCall& call) {
  const ArgumentReader args(call);
  auto id = args.u32("id");
  if (!id) return CommandAnswer::error(id.error());
  auto allowed = args.boolean("allowed");
  if (!allowed) return CommandAnswer::error(allowed.error());
  return answer_of(queue_command(connection_table(), *id, SetAllowGmcp{*allowed}));
}

CommandAnswer answer_set_comm_in_main(const CommandCall& call) {
  const ArgumentReader args(call);
  auto id = args.u32("id");
  if (!id) return CommandAnswer::error(id.error());
  auto enabled = args.boolean("enabled");
  if (!enabled) return CommandAnswer::error(enabled.error());
  return answer_of(queue_command(connection_table(), *id, SetCommInMain{*enabled}));
}

CommandAnswer answer_reconfigure(const CommandCall& call) {
  const ArgumentReader args(call);
  auto id = args.u32("id");
  if (!id) return CommandAnswer::error(id.error());
  auto config = args.record("config", parse_session_config);
  if (!config) return CommandAnswer::error(config.error());
  auto world_id = args.text("worldId");
  if (!world_id) return CommandAnswer::error(world_id.error());
  auto username = args.optional_text("username");
  if (!username) return CommandAnswer::error(username.error());
  // Credentials are built before the lookup, as for connect.
  std::optional<LoginCredentials> login = login_credentials(*username, *world_id, keychain_password);
  return answer_of(queue_command(connection_table(), *id, Reconfigure{std::move(*config), std::move(login)}));
}

} // namespace quorath
