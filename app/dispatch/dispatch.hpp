#pragma once
// The one native entry point of page calls.
#include <span>

#include "app/dispatch/command_table.hpp"
#include "platform/bridge/command_call.hpp"

namespace quorath {

// Takes one call over. A command that runs at once pulls its arguments, runs and is answered
// before this returns, unless its work belongs to a lane: then the lane runs it behind the calls
// posted there before and answers it, an argument refusal included. A task command is moved,
// unread, into a detached task of the runtime, which answers it. Returns false, with the call released unanswered, when the name matches no
// command (or only a row whose handler is not built); the backend then answers its not-found text.
bool dispatch_command(CommandCall call);

// The same over a given table (tests use their own).
bool dispatch_from(std::span<const CommandDescriptor> table, CommandCall call);

} // namespace quorath
