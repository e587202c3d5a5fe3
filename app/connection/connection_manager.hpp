#pragma once
// The work behind the six connection commands, apart from reading their arguments: register a
// connection and spawn its task, look connections up and queue commands to them.
#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/connection/connection_command.hpp"
#include "app/connection/connection_table.hpp"
#include "app/connection/connection_task.hpp"
#include "core/connection_event.hpp"
#include "core/session_config.hpp"
#include "platform/runtime/byte_budget.hpp"

namespace quorath {

// The stored password of a world, or none on any failure.
using PasswordSource = std::function<std::optional<std::string>(const std::string& world_id)>;

// Credentials for a user name: none when it is absent or empty (the keychain is then not read),
// else the name and whatever `passwords` gives for the world.
[[nodiscard]] std::optional<LoginCredentials> login_credentials(const std::optional<std::string>& username,
                                                                const std::string& world_id,
                                                                const PasswordSource& passwords);

struct ConnectRequest {
  std::string window_label;
  std::string host;
  std::uint16_t port = 0;
  SessionConfig config;
  std::optional<PendingLogin> login;
  std::unique_ptr<ConnectionEventChannel> channel;
  // How long a host lookup, and each connect attempt, may take.
  std::chrono::milliseconds connect_timeout = default_connect_timeout;
  // What the channel holds that the page has not taken yet; none for a channel without a bound.
  std::shared_ptr<ByteBudget> unread = nullptr;
};

// Takes the next id, registers it with a new command queue and spawns the connection task; the
// answer does not wait for the connection.
[[nodiscard]] ConnectionId open_connection(ConnectionTable& table, ConnectRequest request);

// Returns once every connection task spawned so far has ended and released what it owns; the
// program's exit waits here so that no task outlives the objects it uses.
void wait_for_connection_tasks();

// Queues one command; "not connected" for an unknown id or a queue whose task has ended.
[[nodiscard]] std::expected<void, std::string> queue_command(const ConnectionTable& table, ConnectionId id,
                                                             ConnectionCommand command);

// Queues one SendLine per line, each with its own lookup, stopping at the first failure.
[[nodiscard]] std::expected<void, std::string> queue_lines(const ConnectionTable& table, ConnectionId id,
                                                           std::vector<std::string> lines);

// Queues Disconnect when the connection is there; silent otherwise.
void queue_disconnect(const ConnectionTable& table, ConnectionId id);

} // namespace quorath
