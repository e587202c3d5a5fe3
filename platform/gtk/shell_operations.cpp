/*
 * Answers the page's built-in shell operations. A static table maps each operation name to a
 * function that reads its JSON arguments, acts on the calling PageWindow's GTK window and returns
 * a CommandAnswer. run_shell_operation looks up the name and leaves unknown names to its caller.
 * Bad arguments come back as error answers that name the operation, the argument key and the
 * reason. Sizes and positions are reported in physical pixels, scaled from GTK's logical ones.
 */
#include "platform/gtk/shell_operations.hpp"

#include <cmath>
#include <functional>
#include <map>

#include "platform/bridge/json_errors.hpp"
#include "platform/gtk/gdk_monitors.hpp"

namespace quorath {
namespace {

using Operation = std::function<CommandAnswer(const JsonValue&, PageWindow&, const ShellDescription&)>;

// Page-side point form {"x":..,"y":..}, shared by window positions, monitor origins and work
// areas.
JsonValue position_json(std::int32_t x, std::int32_t y) {
  return JsonValue{{"x", x}, {"y", y}};
}

// Page-side size form with width and height keys, used for window, monitor and work-area sizes.
JsonValue size_json(std::uint32_t width, std::uint32_t height) {
  return JsonValue{{"width", width}, {"height", height}};
}

// Logical to physical pixels, rounded and clamped at zero before the unsigned cast: 801 logical at
// scale 1.25 gives lround(1001.25) = 1001.
std::uint32_t physical(int logical, double scale) {
  return static_cast<std::uint32_t>(std::max(0L, std::lround(logical * scale)));
}

// For key title and operation window.set_title the text reads invalid args `title` for operation
// window.set_title: followed by the reason.
CommandAnswer bad_argument(std::string_view operation, std::string_view key, const std::string& reason) {
  return CommandAnswer::error("invalid args `" + std::string(key) + "` for operation " +
                              std::string(operation) + ": " + reason);
}

// Reads a boolean argument, or gives the refusal to answer.
std::optional<CommandAnswer> read_flag(std::string_view operation, const JsonValue& args, const char* key,
                                       bool& out) {
  // A non-object args value is refused as a missing field, the same as an absent key.
  if (!args.is_object() || !args.contains(key)) return bad_argument(operation, key, missing_field_text(key));
  const JsonValue& value = args.at(key);
  if (!value.is_boolean()) return bad_argument(operation, key, invalid_type_text(value, "a boolean"));
  // Written only on success; on refusal out keeps the caller's value.
  out = value.get<bool>();
  return std::nullopt;
}

// The edges a frameless window is resized by, named as the page names them.
std::optional<GdkWindowEdge> resize_edge(std::string_view name) {
  // Built once on first use; the keys are matched exactly, so case counts.
  static const std::map<std::string_view, GdkWindowEdge> edges{{"North", GDK_WINDOW_EDGE_NORTH},
                                                               {"South", GDK_WINDOW_EDGE_SOUTH},
                                                               {"East", GDK_WINDOW_EDGE_EAST},
                                                               {"West", GDK_WINDOW_EDGE_WEST},
                                                               {"NorthEast", GDK_WINDOW_EDGE_NORTH_EAST},
                                                               {"NorthWest", GDK_WINDOW_EDGE_NORTH_WEST},
                                                               {"SouthEast", GDK_WINDOW_EDGE_SOUTH_EAST},
                                                               {"SouthWest", GDK_WINDOW_EDGE_SOUTH_WEST}};
  const auto found = edges.find(name);
  if (found == edges.end()) return std::nullopt;
  return found->second;
}

// Any nonzero gboolean passed in converts to true here.
CommandAnswer answer_flag(bool value) {
  return CommandAnswer::json(JsonValue(value));
}

// Starts a move or resize that follows the pointer, as a click on a title bar would.
template <typename Begin>
CommandAnswer pointer_drag(PageWindow& page, Begin begin) {
  // Display, seat and pointer may each be missing; any gap gives an error answer instead of a
  // drag.
  GdkDisplay* display = gdk_display_get_default();
  GdkSeat* seat = display ? gdk_display_get_default_seat(display) : nullptr;
  GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
  if (!pointer) return CommandAnswer::error("no pointer to drag the window with");
  int x = 0;
  int y = 0;
  // The pointer's current screen position is where the drag starts.
  gdk_device_get_position(pointer, nullptr, &x, &y);
  begin(page.window.get(), x, y);
  return CommandAnswer::null();
}

const std::map<std::string_view, Operation>& operations() {
  // Static, so the table is built once on the first call and shared by every window. Each entry
  // takes the args, the calling window and the shell description.
  static const std::map<std::string_view, Operation> table{
      {"app.name", [](const JsonValue&, PageWindow&,
                      const ShellDescription& p) { return CommandAnswer::json(p.product_name); }},
      {"app.version", [](const JsonValue&, PageWindow&,
                         const ShellDescription& p) { return CommandAnswer::json(p.product_version); }},
      {"app.identifier", [](const JsonValue&, PageWindow&,
                            const ShellDescription& p) { return CommandAnswer::json(p.identifier); }},
      {"app.shell_version",
       [](const JsonValue&, PageWindow&, const ShellDescription&) {
         // Read from the WebKitGTK library loaded at run time, not from the headers the program
         // was built against.
         return CommandAnswer::json("webkitgtk-" + std::to_string(webkit_get_major_version()) + "." +
                                    std::to_string(webkit_get_minor_version()) + "." +
                                    std::to_string(webkit_get_micro_version()));
       }},
      {"window.title",
       [](const JsonValue&, PageWindow& w, const ShellDescription&) {
         // GTK gives null for an untitled window; the page then gets an empty string.
         const char* title = gtk_window_get_title(w.window.get());
         return CommandAnswer::json(std::string(title ? title : ""));
       }},
      {"window.set_title",
       [](const JsonValue& args, PageWindow& w, const ShellDescription&) {
         // Presence is checked before type, so a missing title and a non-string title give
         // different reasons.
         if (!args.is_object() || !args.contains("title"))
           return bad_argument("window.set_title", "title", missing_field_text("title"));
         if (!args.at("title").is_string())
           return bad_argument("window.set_title", "title", invalid_type_text(args.at("title"), "a string"));
         // GTK copies the title, so the temporary string returned by get may end after the call.
         gtk_window_set_title(w.window.get(), args.at("title").get<std::string>().c_str());
         return CommandAnswer::null();
       }},
      {"window.scale_factor", [](const JsonValue&, PageWindow& w,
                                 const ShellDescription&) { return CommandAnswer::json(w.scale_factor()); }},
      {"window.inner_size",
       [](const JsonValue&, PageWindow& w, const ShellDescription&) {
         // The inner size is the area GTK gave the web view, not the whole window, scaled by the
         // monitor's factor.
         const double scale = w.scale_factor();
         GtkAllocation allocation;
         gtk_widget_get_allocation(GTK_WIDGET(w.view.get()), &allocation);
         return CommandAnswer::json(
             size_json(physical(allocation.width, scale), physical(allocation.height, scale)));
       }},
      {"window.outer_size",
       [](const JsonValue&, PageWindow& w, const ShellDescription&) {
         // PageWindow::geometry has already scaled the outer size to physical pixels.
         WindowGeometry g = w.geometry();
         return CommandAnswer::json(size_json(g.width, g.height));
       }},
      {"window.outer_position",
       [](const JsonValue&, PageWindow& w, const ShellDescription&) {
         WindowGeometry g = w.geometry();
         return CommandAnswer::json(position_json(g.position.x, g.position.y));
       }},
      {"window.inner_position",
       [](const JsonValue&, PageWindow& w, const ShellDescription&) {
         WindowGeometry g = w.geometry();
         return CommandAnswer::json(position_json(g.position.x, g.position.y));
       }},
      {"window.is_always_on_top",
       [](const JsonValue&, PageWindow& w, const ShellDescription&) { return answer_flag(w.always_on_top); }},
      {"window.set_always_on_top",
       [](const JsonValue& args, PageWindow& w, const ShellDescription&) {
         bool on_top = false;
         // A refusal is returned as it is; on success on_top holds the page's alwaysOnTop value.
         if (auto refused = read_flag("window.set_always_on_top", args, "alwaysOnTop", on_top))
           return *refused;
         gtk_window_set_keep_above(w.window.get(), on_top);
         // Kept on the PageWindow too, because window.is_always_on_top answers from this flag
         // rather than asking GTK.
         w.always_on_top = on_top;
         return CommandAnswer::null();
       }},
      {"window.set_focus",
       [](const JsonValue&, PageWindow& w, const ShellDescription&) {
         // Presenting asks the window manager to raise, unminimize and focus the window.
         gtk_window_present(w.window.get());
         return CommandAnswer::null();
       }},
      {"window.is_focused",
       [](const JsonValue&, PageWindow& w, const ShellDescription&) {
         // Active means GTK sees the window as holding toplevel keyboard focus.
         return answer_flag(gtk_window_is_active(w.window.get()));
       }},
      {"window.is_maximized",
       [](const JsonValue&, PageWindow& w, const ShellDescription&) {
         return answer_flag(gtk_window_is_maximized(w.window.get()));
       }},
      {"window.is_visible",
       [](const JsonValue&, PageWindow& w, const ShellDescription&) {
         return answer_flag(gtk_widget_get_visible(GTK_WIDGET(w.window.get())));
       }},
      {"window.is_decorated",
       [](const JsonValue&, PageWindow& w, const ShellDescription&) {
         return answer_flag(gtk_window_get_decorated(w.window.get()));
       }},
      {"window.is_resizable",
       [](const JsonValue&, PageWindow& w, const ShellDescription&) {
         return answer_flag(gtk_window_get_resizable(w.window.get()));
       }},
      {"window.is_closable",
       [](const JsonValue&, PageWindow& w, const ShellDescription&) { return answer_flag(w.closable); }},
      {"window.toggle_maximize",
       [](const JsonValue&, PageWindow& w, const ShellDescription&) {
         // Chooses by GTK's current maximized state: a maximized window is restored and any other
         // window is maximized.
         if (gtk_window_is_maximized(w.window.get()))
           gtk_window_unmaximize(w.window.get());
         else
           gtk_window_maximize(w.window.get());
         return CommandAnswer::null();
       }},
      {"window.request_user_attention",
       [](const JsonValue&, PageWindow& w, const ShellDescription&) {
         // GTK passes the urgency hint to the window manager, which decides how to draw attention
         // to the window.
         gtk_window_set_urgency_hint(w.window.get(), TRUE);
         return CommandAnswer::null();
       }},
      {"window.start_dragging",
       [](const JsonValue&, PageWindow& w, const ShellDescription&) {
         return pointer_drag(w, [](GtkWindow* window, int x, int y) {
           // Button 1 and GDK_CURRENT_TIME stand for a left-button press happening now, so the
           // window manager moves the window with the pointer.
           gtk_window_begin_move_drag(window, 1, x, y, GDK_CURRENT_TIME);
         });
       }},
      {"window.start_resize_dragging",
       [](const JsonValue& args, PageWindow& w, const ShellDescription&) {
         constexpr std::string_view op = "window.start_resize_dragging";
         // The direction is checked for presence, then type, then name, and each failure gives its
         // own reason.
         if (!args.is_object() || !args.contains("direction"))
           return bad_argument(op, "direction", missing_field_text("direction"));
         const JsonValue& direction = args.at("direction");
         if (!direction.is_string())
           return bad_argument(op, "direction", invalid_type_text(direction, "a string"));
         const auto name = direction.get<std::string>();
         const auto edge = resize_edge(name);
         // The names listed here repeat the keys of resize_edge's map, so the two must change
         // together.
         if (!edge)
           return bad_argument(op, "direction",
                               unknown_variant_text(name, {"North", "South", "East", "West", "NorthEast",
                                                           "NorthWest", "SouthEast", "SouthWest"}));
         return pointer_drag(w, [edge = *edge](GtkWindow* window, int x, int y) {
           gtk_window_begin_resize_drag(window, edge, 1, x, y, GDK_CURRENT_TIME);
         });
       }},
      {"window.available_monitors",
       [](const JsonValue&, PageWindow&, const ShellDescription&) {
         // Every monitor that list_monitors gives, each in the same JSON form that monitor_json
         // builds.
         JsonValue list = JsonValue::array();
         for (const MonitorInfo& monitor : list_monitors()) list.push_back(monitor_json(monitor));
         return CommandAnswer::json(list);
       }},
      {"window.current_monitor",
       [](const JsonValue&, PageWindow& w, const ShellDescription&) {
         auto monitor = monitor_of_window(w.window.get());
         // A window on no known monitor answers JSON null rather than an error.
         return CommandAnswer::json(monitor ? monitor_json(*monitor) : JsonValue());
       }},
  };
  return table;
}

} // namespace

// The page's monitor form uses camelCase keys: workArea holds a position and size like the
// monitor's own, and scaleFactor is the raw factor.
JsonValue monitor_json(const MonitorInfo& monitor) {
  return JsonValue{
      {"name", monitor.name},
      {"position", position_json(monitor.position.x, monitor.position.y)},
      {"size", size_json(monitor.width, monitor.height)},
      {"workArea",
       {{"position", position_json(monitor.work_area.x, monitor.work_area.y)},
        {"size", size_json(monitor.work_area.width, monitor.work_area.height)}}},
      {"scaleFactor", monitor.scale_factor},
  };
}

std::optional<CommandAnswer> run_shell_operation(std::string_view operation, const JsonValue& args,
                                                 PageWindow& page, const ShellDescription& shell) {
  const auto& table = operations();
  auto found = table.find(operation);
  // An unknown name gives nullopt rather than an error answer, so the caller decides what the page
  // is told.
  if (found == table.end()) return std::nullopt;
  // Refusals from the operation itself arrive as error answers inside the optional.
  return found->second(args, page, shell);
}

} // namespace quorath
