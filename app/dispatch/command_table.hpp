#pragma once
// The table of every page command: one descriptor per command with its name, whether it runs at
// once (on the thread that delivers page calls, answered before the dispatcher returns) or as a
// task on the runtime, and its handler. A handler pulls its own arguments with ArgumentReader in
// its reading order and gives the answer; the dispatcher answers it. A row whose handler is not
// built yet answers as an unknown command.
#include <asio/awaitable.hpp>

#include <span>
#include <string_view>

#include "platform/bridge/command_answer.hpp"
#include "platform/bridge/command_call.hpp"

namespace quorath {

enum class RunMode { AtOnce, Task };

// Runs to completion where it is called: at once, or on a runtime worker for a task row.
using SyncCommand = CommandAnswer (*)(const CommandCall& call);
// A task that awaits what it needs (a reply slot, the blocking pool) without holding a worker.
using AsyncCommand = asio::awaitable<CommandAnswer> (*)(const CommandCall& call);

struct CommandDescriptor {
  std::string_view name;
  RunMode mode;
  SyncCommand run{nullptr};
  AsyncCommand run_async{nullptr}; // task rows only; preferred over `run` when both are set

  bool has_handler() const { return run != nullptr || run_async != nullptr; }
};

// All 34 commands, in the order of the page's command list.
std::span<const CommandDescriptor> command_table();

// The descriptor whose name equals `name` byte for byte; null when none does.
const CommandDescriptor* find_command(std::string_view name);

} // namespace quorath
