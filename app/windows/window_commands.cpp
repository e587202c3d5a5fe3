#include "app/windows/window_commands.hpp"

#include <atomic>
#include <cmath>

#include "app/config/program_config.hpp"
#include "app/windows/chat_placement.hpp"
#include "app/windows/window_requests.hpp"

namespace quorath {
namespace {

std::atomic<std::uint32_t> g_window_counter{1};

} // namespace

std::uint32_t next_window_number() {
  return g_window_counter.fetch_add(1);
}

ShellResult<void> make_always_on_top(const ShellWindow& window) {
  return window.set_always_on_top(true);
}

ShellResult<void> open_chat_window(const ApplicationHandle& app, const ShellWindow& caller,
                                   const ChatBounds& bounds) {
  const std::string label = chat_label_of(caller.label());
  if (auto existing = app.window(label)) return existing->reload();

  auto chat = app.shell().create_window(chat_window_request(caller.label(), bounds));
  if (!chat) return std::unexpected(chat.error());

  // From here on the hidden chat window exists; a failure below leaves it hidden.
  auto monitors = caller.monitors();
  if (!monitors) return std::unexpected(monitors.error());
  auto position = chat_window_position(bounds, *monitors, [&] { return caller.current_monitor(); });
  if (!position) return std::unexpected(position.error());
  if (auto moved = chat->set_position(*position); !moved) return moved;

  // A chat window of an always-on-top window must not fall behind it; a failure here only
  // costs that, so it is dropped.
  if (auto on_top = caller.is_always_on_top(); on_top && *on_top) (void)make_always_on_top(*chat);

  if (auto shown = chat->show(); !shown) return shown;
  // Showing focuses the chat window; typing goes on in the main window.
  (void)caller.focus();
  return {};
}

ShellResult<void> close_chat_window(const ApplicationHandle& app, const ShellWindow& caller) {
  auto chat = app.window(chat_label_of(caller.label()));
  if (!chat) return {};
  return chat->destroy();
}

ShellResult<void> new_window(const ApplicationHandle& app, double width) {
  // The start-up registers the configured windows; a backend that does not (the headless
  // one) uses the compiled-in configuration directly.
  auto definitions = app.state().get<WindowDefinitions>();
  const std::vector<MainWindowSpec> configured =
      definitions ? definitions->windows : program_config().windows;
  if (configured.empty()) return std::unexpected(std::string(no_window_config_text));

  MainWindowSpec spec = configured.front();
  const double min_width = spec.min_size ? spec.min_size->width : 0.0;
  spec.size.width = std::fmax(width, min_width);
  spec.label = "window-" + std::to_string(next_window_number());

  auto created = app.shell().create_window(window_request_from(spec));
  if (!created) return std::unexpected(created.error());
  return {};
}

} // namespace quorath
