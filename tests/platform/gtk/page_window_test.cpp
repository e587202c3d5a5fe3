// The desktop shell on a real X server: a page window that goes takes its window, view and
// content manager with it and leaves none of its signal handlers behind. Destroyed widgets lose
// their handlers as they are disposed; the content manager is no widget and may outlive the
// page in WebKit's keeping, so only the page window itself can take its handler off.
#include <gtest/gtest.h>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "platform/gtk/gtk_window_shell.hpp"
#include "platform/gtk/page_scripts.hpp"

namespace quorath {
namespace {

// A shell with no pages; with `bridge`, its bridge script is there.
ShellDescription description(bool bridge = true) {
  ShellDescription shell;
  shell.product_name = "Quorath Client test";
  shell.product_version = "0";
  shell.identifier = "com.quorath.client.test";
  shell.find_asset = [bridge](std::string_view path) -> std::expected<PageAsset, std::string> {
    if (bridge && path == page_bridge_asset) return PageAsset{{'0', ';'}, "text/javascript", {}};
    return std::unexpected("no pages in this test: " + std::string(path));
  };
  return shell;
}

bool has_handler(gpointer object, const char* signal) {
  return g_signal_handler_find(object, G_SIGNAL_MATCH_ID, g_signal_lookup(signal, G_OBJECT_TYPE(object)), 0,
                               nullptr, nullptr, nullptr) != 0;
}

// Handlers connected to `object` on any of `signals`.
int handlers_on(gpointer object, std::initializer_list<const char*> signals) {
  int count = 0;
  for (const char* name : signals) {
    const guint id = g_signal_lookup(name, G_OBJECT_TYPE(object));
    EXPECT_NE(id, 0U) << name;
    // Each one found is taken off, so that the next search finds the next one.
    while (const gulong handler =
               g_signal_handler_find(object, G_SIGNAL_MATCH_ID, id, 0, nullptr, nullptr, nullptr)) {
      ++count;
      g_signal_handler_disconnect(object, handler);
    }
  }
  return count;
}

TEST(PageWindow, AWindowThatGoesReleasesItsObjectsAndItsHandlers) {
  // The objects of the one window, held here past its end as a late WebKit reference would be.
  gpointer window = nullptr;
  gpointer view = nullptr;
  gpointer content = nullptr;
  bool handled_while_open = false;

  ApplicationBuilder builder;
  builder.setup = [&](ApplicationHandle&) -> std::expected<void, std::string> {
    GList* toplevels = gtk_window_list_toplevels();
    for (GList* item = toplevels; item; item = item->next) {
      const char* title = gtk_window_get_title(GTK_WINDOW(item->data));
      if (title && std::string_view(title) == "probe") window = item->data;
    }
    g_list_free(toplevels);
    if (!window) return std::unexpected(std::string("the window is not there"));
    view = gtk_bin_get_child(GTK_BIN(window));
    content = webkit_web_view_get_user_content_manager(WEBKIT_WEB_VIEW(view));
    for (gpointer object : {window, view, content}) g_object_ref(object);
    handled_while_open = has_handler(window, "destroy") && has_handler(view, "load-changed") &&
                         has_handler(content, "script-message-with-reply-received");
    // The last window going ends the shell's run.
    gtk_widget_destroy(GTK_WIDGET(window));
    return {};
  };
  NewWindowRequest request;
  request.label = "main";
  request.page = "index.html";
  request.title = "probe";
  auto shell = GtkWindowShell::create(description(), std::move(builder), {}, ShellOptions{false, false});
  ASSERT_TRUE(shell->run({request}));
  ASSERT_TRUE(window && view && content);
  EXPECT_TRUE(handled_while_open);

  EXPECT_EQ(handlers_on(window, {"delete-event", "destroy", "configure-event", "window-state-event"}), 0);
  EXPECT_EQ(handlers_on(view, {"load-changed", "decide-policy", "create", "close"}), 0);
  EXPECT_EQ(handlers_on(content, {"script-message-with-reply-received"}), 0);

  // Once these last references go, nothing keeps the objects: the page window held no more.
  for (gpointer* object : {&window, &view, &content}) {
    g_object_add_weak_pointer(G_OBJECT(*object), object);
    g_object_unref(*object);
  }
  while (g_main_context_iteration(nullptr, FALSE)) {}
  EXPECT_EQ(window, nullptr);
  EXPECT_EQ(view, nullptr);
  EXPECT_EQ(content, nullptr);
}

// The window's own drawing, before its page has drawn anything: what a player sees first.
std::uint32_t first_drawn_pixel(std::optional<std::uint32_t> backdrop) {
  std::uint32_t pixel = 1;
  ApplicationBuilder builder;
  builder.setup = [&](ApplicationHandle&) -> std::expected<void, std::string> {
    GList* toplevels = gtk_window_list_toplevels();
    GtkWidget* window = toplevels ? GTK_WIDGET(toplevels->data) : nullptr;
    g_list_free(toplevels);
    if (!window) return std::unexpected(std::string("the window is not there"));
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 8, 8);
    cairo_t* cr = cairo_create(surface);
    gtk_widget_draw(window, cr);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    pixel = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(surface))[8 * 4 + 4];
    cairo_surface_destroy(surface);
    gtk_widget_destroy(window);
    return {};
  };
  NewWindowRequest request;
  request.label = "main";
  request.page = "index.html";
  request.transparent = true;
  request.background_rgba = 0;
  request.backdrop_rgba = backdrop;
  auto shell = GtkWindowShell::create(description(), std::move(builder), {}, ShellOptions{false, false});
  EXPECT_TRUE(shell->run({request}));
  return pixel;
}

TEST(PageWindow, ATransparentWindowShowsItsBackdropUntilThePageDraws) {
  // Cairo's pixels are premultiplied ARGB.
  EXPECT_EQ(first_drawn_pixel(0x101317ff), 0xff101317U);
  EXPECT_EQ(first_drawn_pixel(std::nullopt), 0U) << "without a backdrop the window stays transparent";
}

TEST(PageWindow, WithoutTheBridgeScriptNoWindowOpensAndTheShellSaysWhy) {
  bool set_up = false;
  ApplicationBuilder builder;
  builder.setup = [&](ApplicationHandle&) -> std::expected<void, std::string> {
    set_up = true;
    return {};
  };
  NewWindowRequest request;
  request.label = "main";
  request.page = "index.html";
  auto shell = GtkWindowShell::create(description(false), std::move(builder), {}, ShellOptions{false, false});
  const auto ran = shell->run({request});
  ASSERT_FALSE(ran);
  EXPECT_EQ(ran.error(),
            "failed to create window `main`: the page bridge script is missing: no pages in this "
            "test: /assets/native_bridge.js");
  EXPECT_FALSE(set_up);
}

} // namespace
} // namespace quorath
