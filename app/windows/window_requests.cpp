/*
 * Builds the shell's NewWindowRequest values: one copies a configured MainWindowSpec setting by
 * setting, the other fixes every setting of a chat window and takes only its size and parent from
 * the caller; chat windows are named through chat_label_of in both.
 */
#include "app/windows/window_requests.hpp"

#include <cmath>

#include "app/windows/chat_placement.hpp"

namespace quorath {
namespace {
// The game page's own background (--bg in web/src/style.css), which the window shows until the page
// has drawn its first frame.
constexpr std::uint32_t page_background_rgba = 0x101317ff;
} // namespace

// For example "window-3" gives "window-3-chat"; open_chat_window and close_chat_window find the
// chat window by this label.
std::string chat_label_of(std::string_view label) {
  return std::string(label) + "-chat";
}

NewWindowRequest window_request_from(const MainWindowSpec& spec) {
  NewWindowRequest request;
  request.label = spec.label;
  request.page = spec.page;
  request.title = spec.title;
  request.inner_size = {spec.size.width, spec.size.height};
  // Limits and position are set only when the spec has them, so absent ones keep the request's
  // defaults.
  if (spec.min_size) request.min_inner_size = LogicalSize{spec.min_size->width, spec.min_size->height};
  if (spec.max_size) request.max_inner_size = LogicalSize{spec.max_size->width, spec.max_size->height};
  if (spec.position)
    request.position = PhysicalPosition{round_to_pixel(spec.position->x), round_to_pixel(spec.position->y)};
  request.parent_label = spec.parent;
  request.visible = spec.visible;
  request.focused = spec.focused;
  request.decorations = spec.decorations;
  request.transparent = spec.transparent;
  request.resizable = spec.resizable;
  request.closable = spec.closable;
  request.minimizable = spec.minimizable;
  request.maximizable = spec.maximizable;
  request.maximized = spec.maximized;
  request.always_on_top = spec.always_on_top;
  const Rgba& c = spec.background_color;
  // Red goes in the highest byte and alpha in the lowest: red 0x10, green 0x20, blue 0x30 and
  // alpha 0xff give 0x102030ff.
  request.background_rgba = (std::uint32_t{c.red} << 24) | (std::uint32_t{c.green} << 16) |
                            (std::uint32_t{c.blue} << 8) | std::uint32_t{c.alpha};
  request.backdrop_rgba = page_background_rgba;
  return request;
}

NewWindowRequest chat_window_request(std::string_view parent_label, const ChatBounds& bounds) {
  NewWindowRequest request;
  request.label = chat_label_of(parent_label);
  request.page = "chat.html";
  request.title = "Chat";
  // fmax keeps the floor when the page sends something that is not a number.
  request.inner_size = {std::fmax(bounds.width, 220.0), std::fmax(bounds.height, 80.0)};
  request.min_inner_size = LogicalSize{220, 80};
  request.parent_label = std::string(parent_label);
  // Hidden at first so that open_chat_window can move it onto the right monitor before showing it.
  request.visible = false;
  request.focused = true;
  request.decorations = false;
  request.transparent = true;
  request.resizable = true;
  request.closable = true;
  request.minimizable = false;
  request.maximizable = false;
  request.maximized = false;
  request.always_on_top = false;
  return request;
}

} // namespace quorath
