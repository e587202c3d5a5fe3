#pragma once
// The definition of the one window that the program declares. The shell creates the `main`
// window from it at start, and `new_window` copies it for further main windows.
#include <optional>
#include <string>

namespace quorath {

struct WindowSize {
  double width = 0;
  double height = 0;
};

struct WindowPosition {
  double x = 0;
  double y = 0;
};

// Red, green, blue and alpha, 0 to 255 each.
struct Rgba {
  unsigned char red = 0;
  unsigned char green = 0;
  unsigned char blue = 0;
  unsigned char alpha = 0;
};

struct MainWindowSpec {
  std::string label;
  // Address of the page relative to the program's own pages ("index.html" is served as
  // "/index.html" from the asset table).
  std::string page;
  std::string title;
  bool create_at_start = true;
  WindowSize size;                    // logical units
  std::optional<WindowSize> min_size; // logical units
  std::optional<WindowSize> max_size;
  // Unset: the shell places the window, and the window-state file may then restore it.
  std::optional<WindowPosition> position;
  bool centered = false;
  bool resizable = true;
  bool maximizable = true;
  bool minimizable = true;
  bool closable = true;
  bool fullscreen = false;
  bool maximized = false;
  bool visible = true;
  bool focused = true;
  bool focusable = true;
  bool decorations = true;
  bool shadow = true;
  bool transparent = true;
  Rgba background_color;
  bool always_on_top = false;
  bool always_on_bottom = false;
  bool visible_on_all_workspaces = false;
  bool content_protected = false;
  bool accept_first_mouse = false;
  bool drag_and_drop = true;
  bool link_previews = true;
  bool form_autofill = true;
  bool scripts_disabled = false;
  bool incognito = false;
  bool zoom_hotkeys = false;
  // Unset: a window of its own, not a child of another.
  std::optional<std::string> parent;
};

// The one declared window: "main", 1040 x 760, at least 480 x 320, transparent background.
[[nodiscard]] MainWindowSpec main_window_spec();

} // namespace quorath
