#pragma once
// One call of a named command from the page: name, arguments (one JSON object keyed in
// camelCase, or raw bytes), the calling page, the application and the reply handle.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "base/json_value.hpp"
#include "platform/bridge/application_handle.hpp"
#include "platform/bridge/reply_handle.hpp"
#include "platform/bridge/shell_window.hpp"
#include "platform/bridge/ui_event_channel.hpp"

namespace quorath {

using RawBytes = std::vector<std::uint8_t>;
using CommandPayload = std::variant<JsonValue, RawBytes>;

// Implemented by each backend: the page that made a call.
class CallerPage {
 public:
  virtual ~CallerPage() = default;
  virtual const std::string& label() const = 0;
  // The window of the calling page; none when that window holds another page besides it.
  virtual std::optional<ShellWindow> window() = 0;
  // The native end of the page's channel with this id.
  virtual UiEventChannel channel(std::uint64_t id) = 0;
};

struct CommandCall {
  std::string name;
  CommandPayload payload;
  std::shared_ptr<CallerPage> caller;
  ApplicationHandle app;
  ReplyHandle reply;
};

} // namespace quorath
