/*
 * Decides which page calls may go through. Program commands are checked against the span handed in
 * at construction, shell operations against a fixed table of full names, and addresses to open
 * against four glob patterns through matches_glob. Every check is an exact byte comparison found
 * by linear search, so the order of the tables does not change any answer.
 */
#include "app/config/access_policy.hpp"

#include <algorithm>
#include <array>

namespace quorath {
namespace {
// Reading the shell's state is allowed broadly; of the window changes only these six: always on
// top, focus, title, moving and resizing by dragging, and asking for attention. Nothing that
// creates, closes, hides, moves or resizes windows, and no dialog, updater or window-state call.
constexpr std::array<ShellOperation, 100> kShellOperations{{
    {"app", "app.name"},
    {"app", "app.version"},
    {"app", "app.identifier"},
    {"app", "app.shell_version"},
    {"app", "app.bundle_type"},
    {"app", "app.supports_multiple_windows"},
    {"app", "app.register_listener"},
    {"app", "app.remove_listener"},
    {"event", "event.emit"},
    {"event", "event.emit_to"},
    {"event", "event.listen"},
    {"event", "event.unlisten"},
    {"image", "image.new"},
    {"image", "image.from_bytes"},
    {"image", "image.from_path"},
    {"image", "image.rgba"},
    {"image", "image.size"},
    {"menu", "menu.new"},
    {"menu", "menu.default"},
    {"menu", "menu.append"},
    {"menu", "menu.prepend"},
    {"menu", "menu.insert"},
    {"menu", "menu.remove"},
    {"menu", "menu.remove_at"},
    {"menu", "menu.items"},
    {"menu", "menu.get"},
    {"menu", "menu.popup"},
    {"menu", "menu.text"},
    {"menu", "menu.set_text"},
    {"menu", "menu.is_checked"},
    {"menu", "menu.set_checked"},
    {"menu", "menu.is_enabled"},
    {"menu", "menu.set_enabled"},
    {"menu", "menu.set_accelerator"},
    {"menu", "menu.set_icon"},
    {"menu", "menu.set_as_app_menu"},
    {"menu", "menu.set_as_help_menu"},
    {"menu", "menu.set_as_window_menu"},
    {"menu", "menu.set_as_windows_menu"},
    {"tray", "tray.new"},
    {"tray", "tray.get_by_id"},
    {"tray", "tray.remove_by_id"},
    {"tray", "tray.set_icon"},
    {"tray", "tray.set_icon_as_template"},
    {"tray", "tray.set_template_icon"},
    {"tray", "tray.set_menu"},
    {"tray", "tray.set_title"},
    {"tray", "tray.set_tooltip"},
    {"tray", "tray.set_visible"},
    {"tray", "tray.set_show_menu_on_left_click"},
    {"tray", "tray.set_temp_dir_path"},
    {"path", "path.resolve"},
    {"path", "path.resolve_directory"},
    {"path", "path.join"},
    {"path", "path.normalize"},
    {"path", "path.dirname"},
    {"path", "path.basename"},
    {"path", "path.extname"},
    {"path", "path.is_absolute"},
    {"resources", "resources.close"},
    {"webview", "webview.list"},
    {"webview", "webview.toggle_devtools"},
    {"webview", "webview.position"},
    {"webview", "webview.size"},
    {"window", "window.list"},
    {"window", "window.title"},
    {"window", "window.theme"},
    {"window", "window.inner_position"},
    {"window", "window.outer_position"},
    {"window", "window.inner_size"},
    {"window", "window.outer_size"},
    {"window", "window.scale_factor"},
    {"window", "window.cursor_position"},
    {"window", "window.activity_name"},
    {"window", "window.scene_identifier"},
    {"window", "window.available_monitors"},
    {"window", "window.current_monitor"},
    {"window", "window.primary_monitor"},
    {"window", "window.monitor_from_point"},
    {"window", "window.is_always_on_top"},
    {"window", "window.is_closable"},
    {"window", "window.is_decorated"},
    {"window", "window.is_enabled"},
    {"window", "window.is_focused"},
    {"window", "window.is_fullscreen"},
    {"window", "window.is_maximizable"},
    {"window", "window.is_maximized"},
    {"window", "window.is_minimizable"},
    {"window", "window.is_minimized"},
    {"window", "window.is_resizable"},
    {"window", "window.is_visible"},
    {"window", "window.toggle_maximize"},
    {"window", "window.set_always_on_top"},
    {"window", "window.set_focus"},
    {"window", "window.set_title"},
    {"window", "window.start_dragging"},
    {"window", "window.start_resize_dragging"},
    {"window", "window.request_user_attention"},
    {"opener", "opener.open_url"},
    {"opener", "opener.reveal_item_in_dir"},
}};

constexpr std::array<std::string_view, 4> kOpenUrlScope{"mailto:*", "tel:*", "http://*", "https://*"};

} // namespace

std::span<const ShellOperation> AccessPolicy::shell_operations() {
  return kShellOperations;
}

std::span<const std::string_view> AccessPolicy::open_url_scope() {
  return kOpenUrlScope;
}

bool AccessPolicy::allows_command(std::string_view name) const {
  // A default-built policy holds an empty span, so it refuses every command.
  return std::ranges::find(m_commands, name) != m_commands.end();
}

bool AccessPolicy::allows_shell_operation(std::string_view name) const {
  // Only the full name is compared; the area field plays no part here. The table's size is written
  // out as 100, so adding an entry needs the count raised, and a slot left without an initialiser
  // would hold an empty name.
  return std::ranges::find(kShellOperations, name, &ShellOperation::name) != kShellOperations.end();
}

bool AccessPolicy::allows_open_url(std::string_view url) const {
  // The address is allowed as soon as any one of the four patterns matches it.
  return std::ranges::any_of(kOpenUrlScope,
                             [url](std::string_view pattern) { return matches_glob(pattern, url); });
}

// Trace of "a*b" against "acb": 'a' matches; the star is recorded with star_text 1; 'b' fails
// against 'c', so the star absorbs one more byte, matching resumes at t 2, 'b' matches, and both
// ends are reached.
bool matches_glob(std::string_view pattern, std::string_view text) {
  // Greedy matching with one back-track point: the last '*' seen.
  std::size_t p = 0;
  std::size_t t = 0;
  std::size_t star = std::string_view::npos;
  std::size_t star_text = 0;
  while (t < text.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      star_text = t;
    } else if (p < pattern.size() && pattern[p] == text[t]) {
      ++p;
      ++t;
    } else if (star != std::string_view::npos) {
      // On a mismatch after a star, that star takes one more text byte and the pattern restarts
      // just after it; only the last star seen is ever retried.
      p = star + 1;
      t = ++star_text;
    } else {
      // With no star to fall back on, the first mismatch, or the pattern running out before the
      // text, ends the match.
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  // Trailing stars match an empty rest, so "mailto:*" accepts "mailto:"; empty text fails every
  // pattern of the scope, since none starts with '*'.
  return p == pattern.size();
}

} // namespace quorath
