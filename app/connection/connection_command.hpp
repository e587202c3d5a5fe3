#pragma once
// The messages the command layer sends to one connection task through its queue.
#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "core/session_config.hpp"
#include "platform/runtime/reply_slot.hpp"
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
// The login of a connect or a reconfigure: the user name at once, the world's password once the
// keychain has read it, so that the command never waits for the keychain. The connection task
// waits for it where the session needs it.
struct PendingLogin {
  std::string name;
  ReplyReceiver<std::optional<std::string>> password;

  PendingLogin(std::string login_name, ReplyReceiver<std::optional<std::string>> password_to_come)
      : name(std::move(login_name)), password(std::move(password_to_come)) {}
  // Implicit: a login whose password is known already stands wherever one to come does.
  PendingLogin(LoginCredentials known)
      : PendingLogin(std::move(known.name), known_password(known.password)) {}

 private:
  static ReplyReceiver<std::optional<std::string>> known_password(std::optional<std::string> password) {
    auto [sender, receiver] = make_reply_slot<std::optional<std::string>>();
    std::move(sender).send(std::move(password));
    return std::move(receiver);
  }
};

struct Reconfigure {
  SessionConfig config;
  std::optional<PendingLogin> login;
};
struct Disconnect {};

using ConnectionCommand = std::variant<SendLine, SetCommInMain, SetAllowGmcp, Reconfigure, Disconnect>;

using CommandSender = UnboundedQueue<ConnectionCommand>::Sender;
using CommandReceiver = UnboundedQueue<ConnectionCommand>::Receiver;

} // namespace quorath
