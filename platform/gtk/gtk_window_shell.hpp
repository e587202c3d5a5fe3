#pragma once
// The desktop window shell on GTK 3 and WebKitGTK: windows with one web view each, pages served
// from the embedded assets, page calls checked against the access policy and handed to the
// command handler, channel messages pushed to the pages in batches.
#include <expected>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/bridge/application_builder.hpp"
#include "platform/bridge/page_message.hpp"
#include "platform/bridge/shell_description.hpp"
#include "platform/bridge/window_shell.hpp"
#include "platform/gtk/caret_blink.hpp"
#include "platform/gtk/gobject_ptr.hpp"
#include "platform/gtk/shell_plugin.hpp"

// WebKit's own name for its web context, without WebKit's headers.
struct _WebKitWebContext;
using WebKitWebContext = _WebKitWebContext;

namespace quorath {

struct ShellOptions {
  // Let WebKitWebDriver drive the program: automation is allowed on the web context and the
  // driver's new session gets the `main` window's view.
  bool automation{false};
  // The web process sandbox; on unless turned off where it cannot work.
  bool web_sandbox{true};
};

struct PageWindow;

class GtkWindowShell final : public WindowShell {
 public:
  static std::shared_ptr<GtkWindowShell> create(ShellDescription description, ApplicationBuilder builder,
                                                std::vector<std::shared_ptr<ShellPlugin>> plugins,
                                                ShellOptions options);
  ~GtkWindowShell() override;

  // On the process's first thread: starts GTK, creates `start_windows`, runs the setup hook and
  // then the event loop until the last window is gone. Errors name what failed.
  [[nodiscard]] std::expected<void, std::string> run(const std::vector<NewWindowRequest>& start_windows);

  bool run_on_event_loop(std::move_only_function<void()> work) override;
  std::optional<ShellWindow> find_window(std::string_view label) override;
  ShellResult<ShellWindow> create_window(const NewWindowRequest& request) override;
  ShellResult<void> reload(std::string_view label) override;
  ShellResult<void> destroy(std::string_view label) override;
  ShellResult<void> set_position(std::string_view label, PhysicalPosition position) override;
  ShellResult<void> show(std::string_view label) override;
  ShellResult<void> focus(std::string_view label) override;
  ShellResult<bool> is_always_on_top(std::string_view label) override;
  ShellResult<void> set_always_on_top(std::string_view label, bool on_top) override;
  ShellResult<std::vector<MonitorInfo>> monitors() override;
  ShellResult<std::optional<MonitorInfo>> monitor_of(std::string_view label) override;
  ShellResult<std::filesystem::path> app_data_dir() override;
  ShellResult<void> restart() override;

  // Used by the window's signal handlers, on the event-loop thread.
  void handle_page_message(PageWindow& page, std::string_view text, void* reply, void* context);
  void handle_destroyed(PageWindow& page);
  void handle_changed(PageWindow& page);
  ApplicationHandle application();
  const ShellDescription& description() const { return m_description; }
  const std::vector<std::shared_ptr<ShellPlugin>>& plugins() const { return m_plugins; }
  const ShellOptions& options() const { return m_options; }

 private:
  GtkWindowShell(ShellDescription description, ApplicationBuilder builder,
                 std::vector<std::shared_ptr<ShellPlugin>> plugins, ShellOptions options);

  ShellResult<ShellWindow> create_on_main(const NewWindowRequest& request);
  PageWindow* page_of(std::string_view label);
  template <typename Work>
  auto with_page(std::string_view label, Work work) -> std::invoke_result_t<Work&, PageWindow&>;
  void prepare_web_context();
  void run_exit_plugins();

  ShellDescription m_description;
  ApplicationBuilder m_builder;
  PageRoutes m_routes;
  std::vector<std::shared_ptr<ShellPlugin>> m_plugins;
  ShellOptions m_options;
  // Only touched on the event-loop thread.
  std::map<std::string, std::unique_ptr<PageWindow>, std::less<>> m_pages;
  GObjectPtr<WebKitWebContext> m_web_context;
  CaretBlink m_caret_blink;
  bool m_exit_plugins_ran{false};
};

} // namespace quorath
