#pragma once
// The window operations that the application asks of its window shell, independent of the
// toolkit. The desktop shell implements them on GTK; the headless backend answers each with a
// clear error. Operations that touch windows run on the event-loop thread; called elsewhere,
// each one waits for that thread's answer. A command that makes several of them hands its whole
// sequence to the event loop at once instead (event_loop_hand_off.hpp). Errors are the shell's
// own texts.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorath {

class ShellWindow;

template <typename T>
using ShellResult = std::expected<T, std::string>;

struct PhysicalPosition {
  std::int32_t x{0};
  std::int32_t y{0};
  bool operator==(const PhysicalPosition&) const = default;
};

struct LogicalSize {
  double width{0};
  double height{0};
  bool operator==(const LogicalSize&) const = default;
};

// The part of a monitor not covered by panels, in physical pixels.
struct WorkArea {
  std::int32_t x{0};
  std::int32_t y{0};
  std::uint32_t width{0};
  std::uint32_t height{0};
  bool operator==(const WorkArea&) const = default;
};

struct MonitorInfo {
  std::string name;
  PhysicalPosition position;
  std::uint32_t width{0};
  std::uint32_t height{0};
  WorkArea work_area;
  double scale_factor{1.0}; // physical pixels per logical unit
  bool operator==(const MonitorInfo&) const = default;
};

// Everything needed to create a window and its page. Built by the window commands, either from
// the configured window definition or by hand (the chat window).
struct NewWindowRequest {
  std::string label;
  std::string page; // application page path, e.g. "index.html" or "chat.html"
  std::string title;
  LogicalSize inner_size{800, 600};
  std::optional<LogicalSize> min_inner_size;
  std::optional<LogicalSize> max_inner_size;
  std::optional<PhysicalPosition> position;
  std::optional<std::string> parent_label; // attached as a child window above this one
  bool visible{true};
  bool focused{true};
  bool decorations{true};
  bool transparent{false};
  bool resizable{true};
  bool closable{true};
  bool minimizable{true};
  bool maximizable{true};
  bool maximized{false};
  bool always_on_top{false};
  std::optional<std::uint32_t> background_rgba;
  // Painted by the window under its page, 0xRRGGBBAA: what shows before the page's first frame
  // (rather than a black or empty window) and wherever the page itself is transparent.
  std::optional<std::uint32_t> backdrop_rgba;
};

// The error text of a hand-over that cannot happen because the event loop has ended.
inline constexpr const char* event_loop_gone_text = "the window shell's event loop is not running";

class WindowShell : public std::enable_shared_from_this<WindowShell> {
 public:
  virtual ~WindowShell() = default;

  // Queues `work` to run on the event-loop thread, where the operations below answer without a
  // hand-over of their own, and does not wait for it. False when the loop has ended: the work is
  // then dropped unrun. A shell without an event loop runs the work at once.
  virtual bool run_on_event_loop(std::move_only_function<void()> work) {
    work();
    return true;
  }

  // The window whose page has this label and whose pages all carry it; none otherwise.
  virtual std::optional<ShellWindow> find_window(std::string_view label) = 0;
  // Creates a window and its page; fails when the parent cannot be set or creation fails.
  virtual ShellResult<ShellWindow> create_window(const NewWindowRequest& request) = 0;
  virtual ShellResult<void> reload(std::string_view label) = 0;
  // Destroys the window without a close request the page could veto; does not wait.
  virtual ShellResult<void> destroy(std::string_view label) = 0;
  virtual ShellResult<void> set_position(std::string_view label, PhysicalPosition position) = 0;
  virtual ShellResult<void> show(std::string_view label) = 0;
  virtual ShellResult<void> focus(std::string_view label) = 0;
  virtual ShellResult<bool> is_always_on_top(std::string_view label) = 0;
  virtual ShellResult<void> set_always_on_top(std::string_view label, bool on_top) = 0;
  virtual ShellResult<std::vector<MonitorInfo>> monitors() = 0;
  virtual ShellResult<std::optional<MonitorInfo>> monitor_of(std::string_view label) = 0;

  // The per-user application data folder ("unknown path" when the home folder is unknown).
  virtual ShellResult<std::filesystem::path> app_data_dir() = 0;
  // Restarts the program; does not return on success.
  virtual ShellResult<void> restart() = 0;
};

} // namespace quorath
