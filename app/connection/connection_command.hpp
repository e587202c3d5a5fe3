#pragma once
// The messages the command layer sends to one connection task through its queue.
#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "core/session_config.hpp"
#include "platform/runtime/unbounded_queue.hpp"

namespace quorath {

// Connection ids come from one process-wide counter; the first is 1.
using ConnectionId = std::uint32_t;

struct SendLine {
  std::string text;
};
struct SetCommInMain {
  bool enabled = false;
};
struct SetAllowGmcp {
  bool allowed = false;
};
struct Reconfigure {
  SessionConfig config;
  std::optional<LoginCredentials> login;
};
struct Disconnect {};

using ConnectionCommand = std::variant<SendLine, SetCommInMain, SetAllowGmcp, Reconfigure, Disconnect>;

using CommandSender = UnboundedQueue<ConnectionCommand>::Sender;
using CommandReceiver = UnboundedQueue<ConnectionCommand>::Receiver;

} // namespace quorath
