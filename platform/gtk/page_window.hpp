#pragma once
// One window of the shell with its web view. Lives on the event-loop thread only. It holds a
// reference of its own to its window, view and content manager, and when it goes it disconnects
// every signal handler it was given as data, so nothing can reach it afterwards.
#include <memory>
#include <string>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "platform/gtk/gobject_ptr.hpp"
#include "platform/gtk/page_channels.hpp"
#include "platform/gtk/shell_plugin.hpp"

namespace quorath {

class GtkWindowShell;

struct PageWindow final : PluginWindow {
  PageWindow() = default;
  PageWindow(const PageWindow&) = delete;
  PageWindow& operator=(const PageWindow&) = delete;
  ~PageWindow() override;

  GtkWindowShell* shell{nullptr};
  std::string window_label;
  GObjectPtr<GtkWindow> window;
  GObjectPtr<WebKitWebView> view;
  GObjectPtr<WebKitUserContentManager> content;
  // Replaced at every new page load, so that a reloaded page never receives messages meant
  // for channels of the page before it.
  std::shared_ptr<PageChannels> channels;
  bool always_on_top{false};
  bool closable{true};
  // Set once a close has begun: the window goes as soon as its page has saved.
  bool closing{false};
  // What the window paints under its page, if anything.
  std::optional<std::uint32_t> backdrop;

  const std::string& label() const override { return window_label; }
  WindowGeometry geometry() const override;
  void move_to(PhysicalPosition position) override;
  void resize_to(std::uint32_t width, std::uint32_t height) override;
  void maximize() override;

  // The scale factor of the monitor that holds the window (1 when none is known).
  double scale_factor() const;
};

} // namespace quorath
