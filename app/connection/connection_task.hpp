#pragma once
// The one task per game connection: it resolves and connects, then serves server data and its
// command queue until the connection ends, and reports everything on the page's channel.
#include <asio/awaitable.hpp>
#include <asio/ip/tcp.hpp>

#include <chrono>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/connection/connection_command.hpp"
#include "app/connection/connection_table.hpp"
#include "core/connection_event.hpp"
#include "core/session_config.hpp"
#include "platform/runtime/byte_budget.hpp"

namespace quorath {

// How long a connect attempt waits for the server's answer before it gives up.
inline constexpr std::chrono::milliseconds default_connect_timeout = std::chrono::seconds(30);

// Everything a connection task starts with; all of it moves into the task.
struct ConnectionStart {
  ConnectionId id = 0;
  std::string host;
  std::uint16_t port = 0;
  SessionConfig config;
  std::optional<PendingLogin> login;
  std::unique_ptr<ConnectionEventChannel> channel;
  // What the channel holds that the page has not taken yet; none for a channel without a bound.
  std::shared_ptr<ByteBudget> unread = nullptr;
  CommandReceiver commands;
  // The table whose entry for `id` the task removes as it ends.
  ConnectionTable* table = nullptr;
  // How long a host lookup, and each connect attempt, may take.
  std::chrono::milliseconds connect_timeout = default_connect_timeout;
};

// How long an unfinished line must stand with no further bytes from the server before automatic
// login takes it for a prompt (a line that GA or EOR ends is one at once).
inline constexpr std::chrono::milliseconds prompt_quiet_time{250};

// The size of the one read buffer of a connection.
inline constexpr std::size_t connection_read_buffer_size = 65536;
// The "events" message text is reused read after read unless a read made it larger than this.
inline constexpr std::size_t message_keep_capacity = std::size_t{4} << 20;

// The task body: runs until the connection ends, then sends "disconnected", removes the table
// entry and releases the channel.
asio::awaitable<void> run_connection(ConnectionStart start);

// Tries the addresses in order, each for at most `limit`, and gives the first socket that
// connects, or the last error's text ("could not resolve to any address" when there is none).
asio::awaitable<std::expected<asio::ip::tcp::socket, std::string>> connect_first(
    const std::vector<asio::ip::tcp::endpoint>& endpoints,
    std::chrono::milliseconds limit = default_connect_timeout);

} // namespace quorath
