#pragma once
// What a plugin of the desktop shell can take part in: scripts for every page, the page
// operations it serves, and the life of each window. Plugins are called on the event-loop thread
// only. This header has no toolkit types, so plugins can be tested without a display.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/json_value.hpp"
#include "platform/bridge/command_answer.hpp"
#include "platform/bridge/window_shell.hpp"

namespace quorath {

// A window's outer rectangle in physical pixels, and whether it is maximized.
struct WindowGeometry {
  PhysicalPosition position;
  std::uint32_t width{0};
  std::uint32_t height{0};
  bool maximized{false};
  bool operator==(const WindowGeometry&) const = default;
};

// A live window as plugins see it.
class PluginWindow {
 public:
  virtual ~PluginWindow() = default;
  virtual const std::string& label() const = 0;
  virtual WindowGeometry geometry() const = 0;
  virtual void move_to(PhysicalPosition position) = 0;
  virtual void resize_to(std::uint32_t width, std::uint32_t height) = 0; // physical pixels
  virtual void maximize() = 0;
};

// How a plugin wants the page's alert and confirm shown.
enum class ScriptDialogs { PageDefault, NativeMessageDialogs };

class ShellPlugin {
 public:
  virtual ~ShellPlugin() = default;

  // Scripts added to every page at document start, after the page bridge.
  virtual std::vector<std::string> page_scripts() const { return {}; }
  virtual ScriptDialogs script_dialogs() const { return ScriptDialogs::PageDefault; }
  // Answers a page operation this plugin serves ("opener.open_url"); none for others. The
  // shell has checked the operation against the access policy already.
  virtual std::optional<CommandAnswer> page_operation(std::string_view, const JsonValue&, PluginWindow&) {
    return std::nullopt;
  }

  // The window exists but is not shown yet.
  virtual void window_created(PluginWindow&, std::span<const MonitorInfo>) {}
  // The window moved, was resized, maximized or restored.
  virtual void window_changed(PluginWindow&) {}
  virtual void window_destroyed(const std::string&) {}
  // The application is ending (or restarting); windows still open are listed.
  virtual void exiting(std::span<PluginWindow* const>) {}
};

} // namespace quorath
