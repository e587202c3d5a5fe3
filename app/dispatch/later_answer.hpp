#pragma once
// What a command that runs at once leaves to blocking work (a keychain call, a file): the work is
// queued on its lane while the call is dispatched, so such calls keep the order in which they
// arrived, and what it gives answers the call. The thread that delivers page calls never waits
// for it.
#include <functional>

#include "platform/bridge/command_answer.hpp"
#include "platform/runtime/serial_lane.hpp"

namespace quorath {

struct LaterAnswer {
  SerialLane* lane{nullptr};
  std::move_only_function<CommandAnswer()> work;
};

} // namespace quorath
