#include "app/connection/connection_manager.hpp"

#include <condition_variable>
#include <mutex>

#include "app/connection/connection_task.hpp"
#include "platform/runtime/runtime.hpp"

namespace quorath {
namespace {

// The connection tasks that have been spawned and whose frames are not gone yet.
struct LiveTasks {
  std::mutex mutex;
  std::condition_variable ended;
  std::size_t count{0};
};

LiveTasks& live_tasks() {
  // Never destroyed: a task may end while the process exits.
  static LiveTasks* tasks = new LiveTasks();
  return *tasks;
}

// Runs the task and counts it live until its frame, with the socket and the page channel it
// owns, is gone.
asio::awaitable<void> counted(asio::awaitable<void> task) {
  co_await std::move(task);
  LiveTasks& tasks = live_tasks();
  std::lock_guard lock(tasks.mutex);
  if (--tasks.count == 0) tasks.ended.notify_all();
}

} // namespace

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
  {
    std::lock_guard lock(live_tasks().mutex);
    ++live_tasks().count;
  }
  spawn_detached(counted(run_connection(ConnectionStart{
      .id = id,
      .host = std::move(request.host),
      .port = request.port,
      .config = std::move(request.config),
      .login = std::move(request.login),
      .channel = std::move(request.channel),
      .unread = std::move(request.unread),
      .commands = std::move(receiver),
      .table = &table,
      .connect_timeout = request.connect_timeout,
  })));
  return id;
}

void wait_for_connection_tasks() {
  LiveTasks& tasks = live_tasks();
  std::unique_lock lock(tasks.mutex);
  tasks.ended.wait(lock, [&] { return tasks.count == 0; });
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
