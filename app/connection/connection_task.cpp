#include "app/connection/connection_task.hpp"

#include <asio/experimental/as_tuple.hpp>
#include <asio/experimental/awaitable_operators.hpp>
#include <asio/socket_base.hpp>
#include <asio/steady_timer.hpp>
#include <asio/this_coro.hpp>
#include <asio/use_awaitable.hpp>

#include <exception>
#include <type_traits>
#include <variant>

#include "app/connection/message_sender.hpp"
#include "app/connection/host_lookup.hpp"
#include "app/connection/io_error_text.hpp"
#include "core/receive.hpp"
#include "core/session.hpp"
#include "core/session_commands.hpp"
#include "core/session_input.hpp"
#include "platform/process/memory_arenas.hpp"
#include "platform/runtime/first_of_two.hpp"
#include "platform/runtime/runtime.hpp"

namespace quorath {

namespace {

constexpr auto no_throw = asio::experimental::as_tuple(asio::use_awaitable);

// Data read since memory was last given back, past which a quiet server is taken as a flood's end.
constexpr std::size_t trim_after_bytes = std::size_t{4} << 20;

using Endpoints = std::vector<asio::ip::tcp::endpoint>;
using EndReason = std::optional<std::string>;

// What serving one command leads to.
struct CommandOutcome {
  std::vector<RoutedEvent> events;
  bool ends = false;
};

// `login` is the completed login of a Reconfigure.
CommandOutcome apply_command(Session& session, ConnectionCommand command,
                             std::optional<LoginCredentials> login) {
  return std::visit(
      [&session, &login]<typename Command>(Command& item) -> CommandOutcome {
        if constexpr (std::is_same_v<Command, SendLine>) {
          return {send_line(session, item.text), false};
        } else if constexpr (std::is_same_v<Command, SetCommInMain>) {
          return {set_comm_in_main(session, item.enabled), false};
        } else if constexpr (std::is_same_v<Command, SetAllowGmcp>) {
          return {set_allow_gmcp(session, item.allowed), false};
        } else if constexpr (std::is_same_v<Command, Reconfigure>) {
          return {reconfigure_session(session, item.config, std::move(login)), false};
        } else {
          return {{}, true};
        }
      },
      command);
}

// Resumes once the connection is to end: a Disconnect is queued (behind any other commands) or
// the queue is closed. Commands other than Disconnect stay queued for the main loop.
asio::awaitable<void> stop_requested(CommandReceiver& commands) {
  auto is_disconnect = [](const ConnectionCommand& command) {
    return std::holds_alternative<Disconnect>(command);
  };
  co_await commands.wait_for_any(std::move(is_disconnect));
}

// Runs `work` unless the connection is told to end first; then the work is cancelled and none
// is given.
template <typename T>
asio::awaitable<std::optional<T>> unless_stopped(asio::awaitable<T> work, CommandReceiver& commands) {
  using namespace asio::experimental::awaitable_operators;
  asio::awaitable<void> stop = stop_requested(commands);
  std::variant<T, std::monostate> first = co_await (std::move(work) || std::move(stop));
  if (first.index() == 1) co_return std::nullopt;
  co_return std::move(std::get<0>(first));
}

// The login with its password, once the keychain has read it; none when the connection is told
// to end first.
asio::awaitable<std::optional<LoginCredentials>> complete_login(PendingLogin& login,
                                                                CommandReceiver& commands) {
  // Named values around the co_await, for GCC 12.
  auto receiving = login.password.receive();
  std::optional<std::optional<std::optional<std::string>>> password =
      co_await unless_stopped(std::move(receiving), commands);
  if (!password) co_return std::nullopt;
  // A slot closed without a value reads as no password, as any keychain failure does.
  std::optional<LoginCredentials> completed =
      LoginCredentials{std::move(login.name), password->value_or(std::nullopt)};
  co_return completed;
}

std::string seconds_text(std::chrono::milliseconds limit) {
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(limit).count();
  return std::to_string(seconds) + (seconds == 1 ? " second" : " seconds");
}

asio::awaitable<std::expected<Endpoints, std::string>> resolve(const std::string& host, std::uint16_t port,
                                                               std::chrono::milliseconds limit) {
  using namespace asio::experimental::awaitable_operators;
  if (auto literal = literal_endpoint(host, port)) co_return Endpoints{*literal};
  // The system resolver blocks, so it runs on the blocking pool and no worker waits for it; a
  // lookup that outlasts the limit is abandoned.
  // The work is a named value: GCC 12 destroys temporaries of a co_await expression twice.
  auto lookup = [host, port] { return lookup_host(host, port); };
  asio::steady_timer timer(co_await asio::this_coro::executor, limit);
  auto found = run_blocking_abandonable(std::move(lookup));
  auto expired = timer.async_wait(no_throw);
  auto first = co_await (std::move(found) || std::move(expired));
  if (first.index() == 1 || !std::get<0>(first))
    co_return std::unexpected("failed to lookup address information: no answer within " +
                              seconds_text(limit));
  std::expected<Endpoints, std::string> endpoints = std::move(*std::get<0>(first));
  co_return endpoints;
}

asio::awaitable<std::expected<asio::ip::tcp::socket, std::string>> open_socket(
    const std::string& host, std::uint16_t port, std::chrono::milliseconds limit) {
  std::expected<Endpoints, std::string> endpoints = co_await resolve(host, port, limit);
  // Kept apart from any conditional expression: GCC 12 destroys temporaries of a co_await
  // inside one twice, which closed the connected socket under our feet.
  std::expected<asio::ip::tcp::socket, std::string> socket = std::unexpected(std::string());
  if (endpoints) {
    socket = co_await connect_first(*endpoints, limit);
  } else {
    socket = std::unexpected(std::move(endpoints.error()));
  }
  co_return socket;
}

// Writes all of `bytes`, repeating partial writes. Gives none when all is written, otherwise
// the end reason: the error text, or null when the connection was told to end while the server
// took nothing. Such a connection is reset, since its unsent bytes can never be delivered.
asio::awaitable<std::optional<EndReason>> write_all(asio::ip::tcp::socket& socket,
                                                    std::span<const std::uint8_t> bytes,
                                                    CommandReceiver& commands) {
  std::size_t written = 0;
  while (written < bytes.size()) {
    asio::error_code error;
    const std::size_t count =
        socket.write_some(asio::buffer(bytes.data() + written, bytes.size() - written), error);
    if (error == asio::error::would_block || error == asio::error::try_again) {
      auto writable = [&socket]() -> asio::awaitable<void> {
        co_await socket.async_wait(asio::ip::tcp::socket::wait_write, no_throw);
      };
      if (co_await wait_first_of_two(writable(), stop_requested(commands)) == FirstOfTwo::Second) {
        asio::error_code ignored;
        socket.set_option(asio::socket_base::linger(true, 0), ignored);
        co_return EndReason{};
      }
      continue;
    }
    if (error) co_return io_error_text(error);
    if (count == 0) co_return std::string("write zero");
    written += count;
  }
  co_return std::nullopt;
}

// The next queued command without waiting: none while the queue is open and empty, a Disconnect
// once it is closed.
std::optional<ConnectionCommand> next_command(CommandReceiver& commands) {
  std::optional<ConnectionCommand> command = commands.try_receive();
  if (!command && commands.is_closed()) command = Disconnect{};
  return command;
}

// Waits until the socket is readable or a command is queued, or, when `quiet_at` is given, until
// that time. Gives true only when the time came first and the server has sent nothing more: the
// current line has stood quiet.
asio::awaitable<bool> wait_for_input(asio::ip::tcp::socket& socket, CommandReceiver& commands,
                                     std::optional<std::chrono::steady_clock::time_point> quiet_at) {
  auto readable = [&socket]() -> asio::awaitable<void> {
    co_await socket.async_wait(asio::ip::tcp::socket::wait_read, no_throw);
  };
  if (!quiet_at) {
    co_await wait_first_of_two(readable(), commands.wait_ready());
    co_return false;
  }
  auto input = [&readable, &commands]() -> asio::awaitable<void> {
    co_await wait_first_of_two(readable(), commands.wait_ready());
  };
  asio::steady_timer timer(co_await asio::this_coro::executor, *quiet_at);
  auto expired = [&timer]() -> asio::awaitable<void> { co_await timer.async_wait(no_throw); };
  if (co_await wait_first_of_two(input(), expired()) == FirstOfTwo::First) co_return false;
  asio::error_code error;
  const std::size_t unread = socket.available(error);
  co_return error || unread == 0;
}

// Ends the connection as a normal end: the server gets the end of our side.
std::optional<EndReason> end_normally(asio::ip::tcp::socket& socket) {
  asio::error_code ignored;
  socket.shutdown(asio::ip::tcp::socket::shutdown_send, ignored);
  return EndReason{};
}

// Hands events to the page; the connection ends when the channel has gone.
std::optional<EndReason> send_events(const std::vector<RoutedEvent>& events, std::string& message,
                                     MessageSender& sender) {
  if (events.empty()) return std::nullopt;
  write_events_message(events, message);
  if (auto sent = sender.send(message); !sent) return EndReason{std::move(sent.error())};
  return std::nullopt;
}

// Passes one read through the session to the page. A read that inflates to much more than a
// message should hold goes out in parts, each waiting for room on the page's channel as further
// reads would; an end asked for meanwhile ends the connection.
asio::awaitable<std::optional<EndReason>> pass_on_read(std::span<const std::uint8_t> rest, Session& session,
                                                       ReceiveBatch& received, std::string& message,
                                                       MessageSender& sender, asio::ip::tcp::socket& socket,
                                                       CommandReceiver& commands) {
  for (;;) {
    rest = rest.subspan(session_receive_part(session, rest, received, receive_part_events));
    if (!received.empty()) {
      write_batch_message(received, message);
      if (auto sent = sender.send(message); !sent) co_return EndReason{std::move(sent.error())};
    }
    if (!received.more) co_return std::nullopt;
    if (!sender.has_room() &&
        co_await wait_first_of_two(sender.wait_for_room(), stop_requested(commands)) == FirstOfTwo::Second)
      co_return end_normally(socket);
  }
}

// Applies one queued command. A reconfigure's login waits for the keychain first; an end asked
// for meanwhile wins.
asio::awaitable<std::optional<EndReason>> serve_command(ConnectionCommand command, Session& session,
                                                        std::string& message, MessageSender& sender,
                                                        asio::ip::tcp::socket& socket,
                                                        CommandReceiver& commands) {
  std::optional<LoginCredentials> login;
  if (auto* reconfigure = std::get_if<Reconfigure>(&command); reconfigure && reconfigure->login) {
    login = co_await complete_login(*reconfigure->login, commands);
    if (!login) command = Disconnect{};
  }
  CommandOutcome outcome = apply_command(session, std::move(command), std::move(login));
  if (outcome.ends) co_return end_normally(socket);
  co_return send_events(outcome.events, message, sender);
}

// The connected part: serves the socket and the command queue until the connection ends and
// gives the end reason (none for a normal end).
asio::awaitable<EndReason> serve(asio::ip::tcp::socket& socket, Session& session, CommandReceiver& commands,
                                 MessageSender& sender) {
  std::vector<std::uint8_t> buffer(connection_read_buffer_size);
  // Reused read after read; the session's own replies to commands use `outgoing` directly.
  ReceiveBatch received;
  // Reused message after message: the channel takes a copy.
  std::string message;
  asio::error_code mode_error;
  // Reads are made only once the socket is readable; a spurious wake-up then gives
  // would_block instead of stalling the task. A socket left blocking would hold a worker in
  // every read.
  socket.non_blocking(true, mode_error);
  if (mode_error) co_return io_error_text(mode_error);
  // While data keeps coming it is read without waiting first: a wait for readiness goes through
  // the scheduler and mostly resumes the task on another worker, for data already there. When
  // both are ready, reads and commands take turns, so neither starves the other.
  bool command_next = false;
  std::size_t read_since_trim = 0;
  // When the last read ended: a login line that waits for quiet is due a quiet time after it.
  std::chrono::steady_clock::time_point last_read_at = std::chrono::steady_clock::now();
  for (;;) {
    // While the page has a full budget of text to take, nothing more is read: the server is held
    // back by TCP. The player's own commands are served meanwhile.
    const bool may_read = sender.has_room();
    std::optional<ConnectionCommand> command;
    if (command_next || !may_read) command = next_command(commands);
    if (!command && !may_read) {
      co_await wait_first_of_two(sender.wait_for_room(), commands.wait_ready());
      command_next = false;
      continue;
    }
    std::size_t count = 0;
    bool read_done = false;
    bool stood_quiet = false;
    if (!command) {
      asio::error_code error;
      count = socket.read_some(asio::buffer(buffer), error);
      read_done = error != asio::error::would_block && error != asio::error::try_again;
      if (read_done) {
        if (error == asio::error::eof) co_return std::nullopt;
        if (error) co_return io_error_text(error);
        if (count == 0) co_return std::nullopt;
      }
    }
    if (!command && !read_done) {
      command = next_command(commands);
      if (!command) {
        // The server has gone quiet after a flood: what the flood's messages took and freed goes
        // back to the system instead of staying with the process.
        if (read_since_trim >= trim_after_bytes) {
          give_back_free_memory();
          read_since_trim = 0;
        }
        std::optional<std::chrono::steady_clock::time_point> quiet_at;
        if (login_waits_for_quiet(session)) quiet_at = last_read_at + prompt_quiet_time;
        stood_quiet = co_await wait_for_input(socket, commands, quiet_at);
        command_next = false;
        if (!stood_quiet) continue;
      }
    }
    command_next = read_done;
    std::vector<std::uint8_t>* replies = &session.outgoing;
    std::optional<EndReason> ended;
    if (stood_quiet) {
      // The login line that waited goes now, as it would have after a read.
      ended = send_events(auto_login_at_quiet(session), message, sender);
    } else if (read_done) {
      read_since_trim += count;
      ended = co_await pass_on_read(std::span(buffer).first(count), session, received, message, sender,
                                    socket, commands);
      replies = &received.replies;
      last_read_at = std::chrono::steady_clock::now();
    } else {
      ended = co_await serve_command(std::move(*command), session, message, sender, socket, commands);
    }
    if (ended) co_return std::move(*ended);
    if (!replies->empty()) {
      ended = co_await write_all(socket, *replies, commands);
      if (ended) co_return std::move(*ended);
      replies->clear();
    }
  }
}

} // namespace

asio::awaitable<std::expected<asio::ip::tcp::socket, std::string>> connect_first(
    const Endpoints& endpoints, std::chrono::milliseconds limit) {
  using namespace asio::experimental::awaitable_operators;
  auto executor = co_await asio::this_coro::executor;
  std::string last_error = "could not resolve to any address";
  for (const asio::ip::tcp::endpoint& endpoint : endpoints) {
    // A host that never answers the handshake would hold the attempt for minutes (the system's
    // own retries), so each attempt has a limit of its own.
    asio::ip::tcp::socket socket(executor);
    asio::steady_timer timer(executor, limit);
    auto attempt = socket.async_connect(endpoint, no_throw);
    auto expired = timer.async_wait(no_throw);
    auto first = co_await (std::move(attempt) || std::move(expired));
    if (first.index() == 1) {
      last_error = "connection timed out: no answer from the server within " + seconds_text(limit);
      continue;
    }
    auto [error] = std::get<0>(first);
    if (!error) co_return std::move(socket);
    last_error = io_error_text(error);
  }
  co_return std::unexpected(std::move(last_error));
}

asio::awaitable<void> run_connection(ConnectionStart start) {
  emit_connection_event(*start.channel, ConnectionEvent::connecting());
  EndReason reason;
  {
    // Commands that arrive meanwhile wait in the queue until the connection is made; only a
    // Disconnect (or a closed queue) cuts the attempt short, ending with a null reason.
    auto opening = open_socket(start.host, start.port, start.connect_timeout);
    std::optional<std::expected<asio::ip::tcp::socket, std::string>> opened =
        co_await unless_stopped(std::move(opening), start.commands);
    std::expected<asio::ip::tcp::socket, std::string> socket = std::unexpected(std::string());
    if (opened) socket = std::move(*opened);
    if (!opened) {
      // Told to end before the connection was made.
    } else if (!socket) {
      reason = std::move(socket.error());
    } else {
      asio::error_code ignored;
      socket->set_option(asio::ip::tcp::no_delay(true), ignored);
      emit_connection_event(*start.channel, ConnectionEvent::connected());
      // The session starts with its login complete; an end asked for while the keychain is
      // read ends the connection as before it was made.
      std::optional<LoginCredentials> login;
      if (start.login) login = co_await complete_login(*start.login, start.commands);
      if (!start.login || login) {
        Session session = new_session(start.config);
        if (login) set_login(session, std::move(*login));
        MessageSender sender(*start.channel, start.unread);
        // A failure inside the session (out of memory on a hostile stream) ends this connection
        // alone, with its reason, and still removes its entry.
        try {
          reason = co_await serve(*socket, session, start.commands, sender);
        } catch (const std::exception& error) {
          reason = std::string("the connection failed: ") + error.what();
        }
      }
    }
    // The session, the buffer and the socket are released here, before anyone hears of the end.
  }
  start.commands.close();
  emit_connection_event(*start.channel, ConnectionEvent::disconnected(std::move(reason)));
  if (start.table != nullptr) start.table->remove(start.id);
  start.channel.reset();
}

} // namespace quorath
