#include "app/connection/connection_task.hpp"

#include <asio/experimental/as_tuple.hpp>
#include <asio/this_coro.hpp>
#include <asio/use_awaitable.hpp>

#include <type_traits>

#include "app/connection/host_lookup.hpp"
#include "app/connection/io_error_text.hpp"
#include "core/receive.hpp"
#include "core/session.hpp"
#include "core/session_commands.hpp"
#include "core/session_input.hpp"
#include "platform/runtime/first_of_two.hpp"
#include "platform/runtime/runtime.hpp"

namespace quorath {

namespace {

constexpr auto no_throw = asio::experimental::as_tuple(asio::use_awaitable);

using Endpoints = std::vector<asio::ip::tcp::endpoint>;
using EndReason = std::optional<std::string>;

// What serving one command leads to.
struct CommandOutcome {
  std::vector<RoutedEvent> events;
  bool ends = false;
};

CommandOutcome apply_command(Session& session, ConnectionCommand command) {
  return std::visit(
      [&session]<typename Command>(Command& item) -> CommandOutcome {
        if constexpr (std::is_same_v<Command, SendLine>) {
          return {send_line(session, item.text), false};
        } else if constexpr (std::is_same_v<Command, SetCommInMain>) {
          return {set_comm_in_main(session, item.enabled), false};
        } else if constexpr (std::is_same_v<Command, SetAllowGmcp>) {
          return {set_allow_gmcp(session, item.allowed), false};
        } else if constexpr (std::is_same_v<Command, Reconfigure>) {
          return {reconfigure_session(session, item.config, std::move(item.login)), false};
        } else {
          return {{}, true};
        }
      },
      command);
}

asio::awaitable<std::expected<Endpoints, std::string>> resolve(const std::string& host, std::uint16_t port) {
  if (auto literal = literal_endpoint(host, port)) co_return Endpoints{*literal};
  // The system resolver blocks, so it runs on the blocking pool and no worker waits for it.
  // The work is a named value: GCC 12 destroys temporaries of a co_await expression twice.
  auto lookup = [host, port] { return lookup_host(host, port); };
  std::expected<Endpoints, std::string> found = co_await run_blocking(std::move(lookup));
  co_return found;
}

// Writes all of `bytes`, repeating partial writes; the error text ends the connection.
asio::awaitable<EndReason> write_all(asio::ip::tcp::socket& socket, std::span<const std::uint8_t> bytes) {
  std::size_t written = 0;
  while (written < bytes.size()) {
    auto [error, count] = co_await socket.async_write_some(
        asio::buffer(bytes.data() + written, bytes.size() - written), no_throw);
    if (error) co_return io_error_text(error);
    if (count == 0) co_return std::string("write zero");
    written += count;
  }
  co_return std::nullopt;
}

// The connected part: serves the socket and the command queue until the connection ends and
// gives the end reason (none for a normal end).
asio::awaitable<EndReason> serve(asio::ip::tcp::socket& socket, Session& session, CommandReceiver& commands,
                                 ConnectionEventChannel& channel) {
  std::vector<std::uint8_t> buffer(connection_read_buffer_size);
  // Reused read after read; the session's own replies to commands use `outgoing` directly.
  ReceiveBatch received;
  asio::error_code mode_error;
  // Reads are made only once the socket is readable; a spurious wake-up then gives
  // would_block instead of stalling the task.
  socket.non_blocking(true, mode_error);
  for (;;) {
    auto readable = [&socket]() -> asio::awaitable<void> {
      co_await socket.async_wait(asio::ip::tcp::socket::wait_read, no_throw);
    };
    const FirstOfTwo ready = co_await wait_first_of_two(readable(), commands.wait_ready());
    std::vector<RoutedEvent> from_command;
    std::span<const RoutedEvent> batch;
    std::vector<std::uint8_t>* replies = &session.outgoing;
    if (ready == FirstOfTwo::First) {
      asio::error_code error;
      const std::size_t count = socket.read_some(asio::buffer(buffer), error);
      if (error == asio::error::would_block || error == asio::error::try_again) continue;
      if (error == asio::error::eof) co_return std::nullopt;
      if (error) co_return io_error_text(error);
      if (count == 0) co_return std::nullopt;
      session_receive(session, std::span(buffer).first(count), received);
      batch = received.events;
      replies = &received.replies;
    } else {
      std::optional<ConnectionCommand> command = commands.try_receive();
      if (!command) {
        if (!commands.is_closed()) continue;
        command = Disconnect{};
      }
      CommandOutcome outcome = apply_command(session, std::move(*command));
      if (outcome.ends) {
        asio::error_code ignored;
        socket.shutdown(asio::ip::tcp::socket::shutdown_send, ignored);
        co_return std::nullopt;
      }
      from_command = std::move(outcome.events);
      batch = from_command;
    }
    if (!batch.empty()) emit_events_message(channel, batch);
    if (!replies->empty()) {
      EndReason failed = co_await write_all(socket, *replies);
      if (failed) co_return failed;
      replies->clear();
    }
  }
}

} // namespace

asio::awaitable<std::expected<asio::ip::tcp::socket, std::string>> connect_first(const Endpoints& endpoints) {
  auto executor = co_await asio::this_coro::executor;
  std::string last_error = "could not resolve to any address";
  for (const asio::ip::tcp::endpoint& endpoint : endpoints) {
    asio::ip::tcp::socket socket(executor);
    auto [error] = co_await socket.async_connect(endpoint, no_throw);
    if (!error) co_return std::move(socket);
    last_error = io_error_text(error);
  }
  co_return std::unexpected(std::move(last_error));
}

asio::awaitable<void> run_connection(ConnectionStart start) {
  emit_connection_event(*start.channel, ConnectionEvent::connecting());
  EndReason reason;
  {
    // Commands that arrive meanwhile wait in the queue until the connection is made.
    std::expected<Endpoints, std::string> endpoints = co_await resolve(start.host, start.port);
    // Kept apart from any conditional expression: GCC 12 destroys temporaries of a co_await
    // inside one twice, which closed the connected socket under our feet.
    std::expected<asio::ip::tcp::socket, std::string> socket = std::unexpected(std::string());
    if (endpoints) {
      socket = co_await connect_first(*endpoints);
    } else {
      socket = std::unexpected(std::move(endpoints.error()));
    }
    if (!socket) {
      reason = std::move(socket.error());
    } else {
      asio::error_code ignored;
      socket->set_option(asio::ip::tcp::no_delay(true), ignored);
      emit_connection_event(*start.channel, ConnectionEvent::connected());
      Session session = new_session(start.config);
      if (start.login) set_login(session, std::move(*start.login));
      reason = co_await serve(*socket, session, start.commands, *start.channel);
    }
    // The session, the buffer and the socket are released here, before anyone hears of the end.
  }
  start.commands.close();
  emit_connection_event(*start.channel, ConnectionEvent::disconnected(std::move(reason)));
  if (start.table != nullptr) start.table->remove(start.id);
  start.channel.reset();
}

} // namespace quorath
