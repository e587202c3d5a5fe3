/*
 * Keeps one PageWindow per label; each is a toplevel GtkWindow holding one WebKitWebView, and all
 * of them share the web context made in run. Other threads reach a window by its label through
 * call_on_main and with_page, which run the work on the event-loop thread and report an unknown
 * label as an error. GTK and WebKit signals come back through the PageWindow passed as signal
 * data. Page messages are read and routed to commands, plugins or shell operations. A destroyed
 * window's record is removed, plugins and the builder's hook are told, and the loop quits after
 * the last window.
 */
#include "platform/gtk/gtk_window_shell.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

#include <glib-unix.h>

#include "platform/bridge/command_call.hpp"
#include "platform/bridge/page_message.hpp"
#include "platform/files/app_data_folder.hpp"
#include "platform/gtk/asset_scheme.hpp"
#include "platform/gtk/close_after_saving.hpp"
#include "platform/gtk/gdk_monitors.hpp"
#include "platform/gtk/main_thread.hpp"
#include "platform/gtk/page_reply.hpp"
#include "platform/gtk/page_scripts.hpp"
#include "platform/gtk/page_window.hpp"
#include "platform/gtk/script_dialogs.hpp"
#include "platform/gtk/shell_operations.hpp"
#include "platform/process/program_invocation.hpp"

namespace quorath {
namespace {

std::string window_not_found(std::string_view label) {
  return "window `" + std::string(label) + "` not found";
}

// Window sizes come from page numbers; keep them in the range GTK accepts.
int logical_dimension(double value) {
  // Example: NaN and minus infinity give 1, plus infinity gives 16384, 0.4 rounds to 0 and is
  // raised to 1, and 800.6 gives 801.
  if (!std::isfinite(value)) return value > 0 ? 16384 : 1;
  return static_cast<int>(std::clamp(std::lround(value), 1L, 16384L));
}

// The page of a call: its window's label and the channels of the page load that made the call.
class GtkCallerPage final : public CallerPage {
 public:
  // The channels are the set that was current when the call arrived. A later commit replaces the
  // page's PageChannels, so anything sent for an earlier load goes to the closed set.
  GtkCallerPage(std::shared_ptr<WindowShell> shell, std::string label, std::shared_ptr<PageChannels> channels)
      : m_shell(std::move(shell)), m_label(std::move(label)), m_channels(std::move(channels)) {}
  const std::string& label() const override { return m_label; }
  // Each window holds exactly one page, so the caller's window is always its own.
  std::optional<ShellWindow> window() override { return ShellWindow(m_shell, m_label); }
  UiEventChannel channel(std::uint64_t id) override { return UiEventChannel(id, m_channels); }

 private:
  std::shared_ptr<WindowShell> m_shell;
  std::string m_label;
  std::shared_ptr<PageChannels> m_channels;
};

gboolean on_page_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                         gpointer data) {
  auto* page = static_cast<PageWindow*>(data);
  // A message that is not a string is handled as empty text.
  gchar* text = jsc_value_is_string(value) ? jsc_value_to_string(value) : nullptr;
  // The reply needs the message's context to make its answer value.
  page->shell->handle_page_message(*page, text ? text : "", reply, jsc_value_get_context(value));
  g_free(text);
  // TRUE tells WebKit the message is taken; the answer goes through the reply later.
  return TRUE;
}

GdkRGBA rgba_of(std::uint32_t c) {
  // Reads the colour as 0xRRGGBBAA, so 0xff000080 is red with alpha 128/255, about 0.5.
  return {((c >> 24) & 0xff) / 255.0, ((c >> 16) & 0xff) / 255.0, ((c >> 8) & 0xff) / 255.0,
          (c & 0xff) / 255.0};
}

// Runs before the window draws its page. The web view draws nothing until its page's first frame,
// which comes well after the page has loaded; until then a transparent window would show black
// (or the desktop). An opaque page covers the backdrop entirely once drawn.
gboolean on_draw_backdrop(GtkWidget*, cairo_t* cr, gpointer data) {
  const auto* page = static_cast<PageWindow*>(data);
  if (!page->backdrop) return FALSE;
  const GdkRGBA colour = rgba_of(*page->backdrop);
  cairo_save(cr);
  // SOURCE replaces the pixels, alpha included, instead of blending over what the transparent
  // window held.
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_rgba(cr, colour.red, colour.green, colour.blue, colour.alpha);
  cairo_paint(cr);
  cairo_restore(cr);
  // FALSE lets the window go on to draw its child, the web view, over the backdrop.
  return FALSE;
}

void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
  auto* page = static_cast<PageWindow*>(data);
  if (event == WEBKIT_LOAD_COMMITTED) {
    // Each committed load gets fresh channels. The old set is closed so that its events stop
    // there.
    page->channels->close();
    page->channels = std::make_shared<PageChannels>(view);
  }
}

// Only the program's own pages are shown; everything else a page tries to open is refused
// (addresses for the system's handlers go through the link opener instead).
gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                          gpointer data) {
  auto* page = static_cast<PageWindow*>(data);
  // Response decisions, about what to do with a fetched resource, keep WebKit's default; only
  // navigations and new-window requests are judged here.
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
  auto* navigation = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(navigation);
  WebKitURIRequest* request = webkit_navigation_action_get_request(action);
  const std::string uri = request ? webkit_uri_request_get_uri(request) : "";
  // The trailing "/" stops an origin from matching a longer host name that merely begins with it.
  const std::string origin = page->shell->description().origin.origin() + "/";
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
      (uri.starts_with(origin) || uri == "about:blank"))
    return FALSE;
  // Every new-window request ends here, even one for the program's own pages.
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction*, gpointer) {
  // Returning no view refuses every window a page's script asks for.
  return nullptr;
}

void on_view_close(WebKitWebView*, gpointer data) {
  // A page that calls window.close() goes through the same save-then-close path as a user's close.
  close_after_page_saves(*static_cast<PageWindow*>(data));
}

gboolean on_delete(GtkWidget*, GdkEvent*, gpointer data) {
  auto* page = static_cast<PageWindow*>(data);
  if (page->closable) close_after_page_saves(*page);
  // TRUE stops GTK's default handler from destroying the window. close_after_page_saves destroys
  // it later, and a window that is not closable ignores the request.
  return TRUE;
}

void on_window_destroy(GtkWidget*, gpointer data) {
  auto* page = static_cast<PageWindow*>(data);
  // Runs once GTK has begun destroying the window; the record is still whole at this point.
  page->shell->handle_destroyed(*page);
}

gboolean on_configure(GtkWidget*, GdkEvent*, gpointer data) {
  auto* page = static_cast<PageWindow*>(data);
  page->shell->handle_changed(*page);
  // Also connected to window-state events, so plugins hear of moves, resizes and state changes.
  // FALSE lets GTK handle the event as well.
  return FALSE;
}

gboolean on_quit_signal(gpointer) {
  gtk_main_quit();
  // The source stays installed, so a later signal quits again.
  return G_SOURCE_CONTINUE;
}

} // namespace

std::shared_ptr<GtkWindowShell> GtkWindowShell::create(ShellDescription description,
                                                       ApplicationBuilder builder,
                                                       std::vector<std::shared_ptr<ShellPlugin>> plugins,
                                                       ShellOptions options) {
  // Made only as a shared_ptr, since the shell's methods call shared_from_this().
  return std::shared_ptr<GtkWindowShell>(
      new GtkWindowShell(std::move(description), std::move(builder), std::move(plugins), std::move(options)));
}

// m_routes reads m_description and m_builder, so those two must be declared before it or the
// initialiser sees them unset.
GtkWindowShell::GtkWindowShell(ShellDescription description, ApplicationBuilder builder,
                               std::vector<std::shared_ptr<ShellPlugin>> plugins, ShellOptions options)
    : m_description(std::move(description)),
      m_builder(std::move(builder)),
      m_routes{m_description.allows_command, m_description.allows_shell_operation, m_builder.command_handler},
      m_plugins(std::move(plugins)),
      m_options(std::move(options)) {}

GtkWindowShell::~GtkWindowShell() = default;

ApplicationHandle GtkWindowShell::application() {
  // The handle holds the shell by shared pointer together with the builder's state.
  return ApplicationHandle(shared_from_this(), m_builder.state);
}

void GtkWindowShell::prepare_web_context() {
  // Unless web_sandbox is set, WebKit's sandbox is turned off for the whole process through its
  // environment; this has to happen before the web context is made.
  if (!m_options.web_sandbox) g_setenv("WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS", "1", TRUE);
  // The pages draw their game text into canvases of their own pixels, and the rest is flat boxes
  // and text: painting them on the CPU costs little. Painting them through GL is what stalls,
  // where GL is software (llvmpipe, as in virtual machines and remote desktops): its shaders are
  // compiled on the fly, and a flood's first frames waited a third of a second for them. A value
  // the user set is kept.
  g_setenv("WEBKIT_SKIA_ENABLE_CPU_RENDERING", "1", FALSE);
  // One context serves every window, so the asset scheme registered on it reaches all pages.
  m_web_context = GObjectPtr<WebKitWebContext>::adopt(webkit_web_context_new());
  WebKitWebContext* context = m_web_context.get();
  register_asset_scheme(context, m_description);
  if (m_options.automation) {
    webkit_web_context_set_automation_allowed(context, TRUE);
    g_signal_connect(context, "automation-started",
                     G_CALLBACK(+[](WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
                       auto* shell = static_cast<GtkWindowShell*>(data);
                       WebKitApplicationInfo* info = webkit_application_info_new();
                       webkit_application_info_set_name(info, shell->description().product_name.c_str());
                       webkit_automation_session_set_application_info(session, info);
                       webkit_application_info_unref(info);
                       // The driver's session drives the first configured window.
                       g_signal_connect(
                           session, "create-web-view",
                           G_CALLBACK(+[](WebKitAutomationSession*, gpointer shell_data) -> WebKitWebView* {
                             auto* self = static_cast<GtkWindowShell*>(shell_data);
                             // With no window open the session gets no view. Otherwise it gets the
                             // "main" window, or failing that the first label in map order.
                             if (self->m_pages.empty()) return nullptr;
                             PageWindow* main = self->page_of("main");
                             return main ? main->view.get() : self->m_pages.begin()->second->view.get();
                           }),
                           shell);
                     }),
                     this);
  }
}

std::expected<void, std::string> GtkWindowShell::run(const std::vector<NewWindowRequest>& start_windows) {
  if (!gtk_init_check(nullptr, nullptr)) return std::unexpected(std::string("cannot open the display"));
  // The first thread owns the main context from here on, so hand-overs made before the loop
  // turns run at once instead of waiting for it.
  g_main_context_acquire(g_main_context_default());
  set_main_loop_running(true);
  m_caret_blink.start();
  prepare_web_context();
  // SIGTERM and SIGINT quit the loop instead of ending the process, so the shutdown below still
  // runs.
  g_unix_signal_add(SIGTERM, on_quit_signal, nullptr);
  g_unix_signal_add(SIGINT, on_quit_signal, nullptr);

  std::optional<std::string> failure;
  for (const NewWindowRequest& request : start_windows) {
    // The first window that fails stops the remaining windows and the setup hook; run returns that
    // error after the cleanup below.
    if (auto created = create_on_main(request); !created) {
      failure = "failed to create window `" + request.label + "`: " + created.error();
      break;
    }
  }
  if (!failure && m_builder.setup) {
    ApplicationHandle app = application();
    if (auto setup = m_builder.setup(app); !setup) failure = "failed to run the setup hook: " + setup.error();
  }
  // With no window open the loop is skipped, because only the last window closing would end it.
  if (!failure && !m_pages.empty()) gtk_main();

  set_main_loop_running(false);
  // Exit plugins see the windows that are still open. If the last window closing has already run
  // them, this call does nothing.
  run_exit_plugins();
  // Destroying the windows ends their connections the same way a user's close does.
  while (!m_pages.empty()) gtk_widget_destroy(GTK_WIDGET(m_pages.begin()->second->window.get()));
  // Runs the work that destruction left pending before the context is released.
  while (g_main_context_iteration(nullptr, FALSE)) {}
  g_main_context_release(g_main_context_default());
  if (failure) return std::unexpected(*failure);
  return {};
}

void GtkWindowShell::run_exit_plugins() {
  // Runs once, until restart clears the flag.
  if (std::exchange(m_exit_plugins_ran, true)) return;
  std::vector<PluginWindow*> open;
  for (auto& [label, page] : m_pages) open.push_back(page.get());
  for (auto& plugin : m_plugins) plugin->exiting(open);
}

PageWindow* GtkWindowShell::page_of(std::string_view label) {
  auto found = m_pages.find(label);
  return found == m_pages.end() ? nullptr : found->second.get();
}

template <typename Work>
auto GtkWindowShell::with_page(std::string_view label, Work work)
    -> std::invoke_result_t<Work&, PageWindow&> {
  using Result = std::invoke_result_t<Work&, PageWindow&>;
  // The label is copied because the caller's string_view may not outlive the hand-over. Work must
  // return an expected-like result that can carry the window-not-found error.
  return call_on_main([this, label = std::string(label), work = std::move(work)]() mutable -> Result {
    PageWindow* page = page_of(label);
    if (!page) return std::unexpected(window_not_found(label));
    return work(*page);
  });
}

bool GtkWindowShell::run_on_event_loop(std::move_only_function<void()> work) {
  return post_to_main(std::move(work));
}

std::optional<ShellWindow> GtkWindowShell::find_window(std::string_view label) {
  auto found = call_on_main(
      [this, label = std::string(label)]() -> ShellResult<bool> { return page_of(label) != nullptr; });
  // An event loop that is gone reads the same as no window.
  if (!found || !*found) return std::nullopt;
  return ShellWindow(shared_from_this(), std::string(label));
}

ShellResult<ShellWindow> GtkWindowShell::create_window(const NewWindowRequest& request) {
  return call_on_main([this, request] { return create_on_main(request); });
}

ShellResult<ShellWindow> GtkWindowShell::create_on_main(const NewWindowRequest& request) {
  // Labels are unique; a second request for a label is refused and the existing window is kept.
  if (page_of(request.label))
    return std::unexpected("a window labelled `" + request.label + "` already exists");
  PageWindow* parent = nullptr;
  if (request.parent_label) {
    parent = page_of(*request.parent_label);
    if (!parent)
      return std::unexpected("cannot set the parent window: " + window_not_found(*request.parent_label));
  }

  auto bridge = m_description.find_asset(page_bridge_asset);
  // Every page needs the bridge script, so no window is made without it.
  if (!bridge) return std::unexpected("the page bridge script is missing: " + bridge.error());

  auto page = std::make_unique<PageWindow>();
  page->shell = this;
  page->window_label = request.label;
  page->closable = request.closable;
  page->always_on_top = request.always_on_top;

  // GTK owns a toplevel until it is destroyed; the page keeps the object alive until it goes too.
  page->window = GObjectPtr<GtkWindow>::retain(GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL)));
  GtkWindow* window = page->window.get();
  gtk_window_set_title(window, request.title.c_str());
  gtk_window_set_default_size(window, logical_dimension(request.inner_size.width),
                              logical_dimension(request.inner_size.height));
  GdkGeometry hints{};
  int hint_mask = 0;
  if (request.min_inner_size) {
    hints.min_width = logical_dimension(request.min_inner_size->width);
    hints.min_height = logical_dimension(request.min_inner_size->height);
    hint_mask |= GDK_HINT_MIN_SIZE;
  }
  if (request.max_inner_size) {
    hints.max_width = logical_dimension(request.max_inner_size->width);
    hints.max_height = logical_dimension(request.max_inner_size->height);
    hint_mask |= GDK_HINT_MAX_SIZE;
  }
  if (hint_mask)
    gtk_window_set_geometry_hints(window, nullptr, &hints, static_cast<GdkWindowHints>(hint_mask));
  gtk_window_set_resizable(window, request.resizable);
  gtk_window_set_decorated(window, request.decorations);
  gtk_window_set_deletable(window, request.closable);
  gtk_window_set_keep_above(window, request.always_on_top);
  gtk_window_set_accept_focus(window, TRUE);
  // A window that can be neither minimised nor maximised is marked as a utility window.
  if (!request.minimizable && !request.maximizable)
    gtk_window_set_type_hint(window, GDK_WINDOW_TYPE_HINT_UTILITY);
  if (parent) {
    gtk_window_set_transient_for(window, parent->window.get());
    // A child window stays above its parent and goes when the parent is destroyed.
    gtk_window_set_destroy_with_parent(window, TRUE);
  }
  if (request.transparent) {
    GdkScreen* screen = gtk_widget_get_screen(GTK_WIDGET(window));
    // Without an RGBA visual on the screen the window stays opaque; app_paintable lets
    // on_draw_backdrop paint its background.
    if (GdkVisual* visual = gdk_screen_get_rgba_visual(screen))
      gtk_widget_set_visual(GTK_WIDGET(window), visual);
    gtk_widget_set_app_paintable(GTK_WIDGET(window), TRUE);
  }

  page->content = GObjectPtr<WebKitUserContentManager>::adopt(webkit_user_content_manager_new());
  WebKitUserContentManager* content = page->content.get();
  const std::string handler(page_message_handler);
  // Registered with reply, so each page call gets its answer through a WebKitScriptMessageReply.
  webkit_user_content_manager_register_script_message_handler_with_reply(content, handler.c_str(), nullptr);
  g_signal_connect(content, ("script-message-with-reply-received::" + handler).c_str(),
                   G_CALLBACK(on_page_message), page.get());
  const std::string_view built(reinterpret_cast<const char*>(bridge->bytes.data()), bridge->bytes.size());
  // The bridge comes first, then each plugin's scripts in plugin order. All are injected at
  // document start, in the top frame only.
  std::vector<std::string> scripts{page_bridge_script(built, request.label)};
  for (const auto& plugin : m_plugins) {
    for (std::string& script : plugin->page_scripts()) scripts.push_back(std::move(script));
  }
  for (const std::string& source : scripts) {
    WebKitUserScript* script =
        webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(content, script);
    webkit_user_script_unref(script);
  }

  auto settings = GObjectPtr<WebKitSettings>::adopt(webkit_settings_new());
  webkit_settings_set_javascript_can_open_windows_automatically(settings.get(), FALSE);
  webkit_settings_set_enable_developer_extras(settings.get(), FALSE);
  // sink takes over the floating reference of the new view.
  page->view = GObjectPtr<WebKitWebView>::sink(WEBKIT_WEB_VIEW(g_object_new(
      WEBKIT_TYPE_WEB_VIEW, "web-context", m_web_context.get(), "user-content-manager", content, "settings",
      settings.get(), "is-controlled-by-automation", m_options.automation ? TRUE : FALSE, nullptr)));
  WebKitWebView* view = page->view.get();
  page->channels = std::make_shared<PageChannels>(view);

  GdkRGBA background{1, 1, 1, 1};
  // An explicit colour wins; a transparent window otherwise gets a clear background, and any other
  // window white.
  if (request.background_rgba) {
    background = rgba_of(*request.background_rgba);
  } else if (request.transparent) {
    background = {0, 0, 0, 0};
  }
  webkit_web_view_set_background_color(view, &background);

  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), page.get());
  g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), page.get());
  g_signal_connect(view, "create", G_CALLBACK(on_create), page.get());
  g_signal_connect(view, "close", G_CALLBACK(on_view_close), page.get());
  for (const auto& plugin : m_plugins) {
    // Connected at most once: when any plugin asks for native dialogs and no automation session
    // drives the pages.
    if (plugin->script_dialogs() == ScriptDialogs::NativeMessageDialogs && !m_options.automation) {
      connect_native_script_dialogs(view);
      break;
    }
  }
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  page->backdrop = request.backdrop_rgba;
  g_signal_connect(window, "draw", G_CALLBACK(on_draw_backdrop), page.get());
  g_signal_connect(window, "delete-event", G_CALLBACK(on_delete), page.get());
  g_signal_connect(window, "destroy", G_CALLBACK(on_window_destroy), page.get());
  g_signal_connect(window, "configure-event", G_CALLBACK(on_configure), page.get());
  g_signal_connect(window, "window-state-event", G_CALLBACK(on_configure), page.get());
  m_caret_blink.watch(window);

  // The position is set before the window is first shown.
  if (request.position) page->move_to(*request.position);

  PageWindow& record = *page;
  // The record is in m_pages before plugins hear of it, so they can look it up by its label.
  m_pages.emplace(request.label, std::move(page));
  const std::vector<MonitorInfo> monitors = list_monitors();
  for (const auto& plugin : m_plugins) plugin->window_created(record, monitors);
  // Maximising comes after the plugins' window_created hooks.
  if (request.maximized) gtk_window_maximize(window);

  const std::string url = m_description.origin.url_of(request.page);
  // The page starts loading before the window is shown; the view is shown now so it appears along
  // with the window.
  webkit_web_view_load_uri(view, url.c_str());
  gtk_widget_show(GTK_WIDGET(view));
  if (request.visible) {
    gtk_widget_show(GTK_WIDGET(window));
    // Presenting also raises the window and asks for focus.
    if (request.focused) gtk_window_present(window);
  }
  return ShellWindow(shared_from_this(), request.label);
}

void GtkWindowShell::handle_destroyed(PageWindow& page) {
  auto found = m_pages.find(page.window_label);
  // A record under this label that is not this page is left alone.
  if (found == m_pages.end() || found->second.get() != &page) return;
  // Moved out of the map first, so the record lives until this function returns while plugins and
  // the hook run.
  std::unique_ptr<PageWindow> gone = std::move(found->second);
  m_pages.erase(found);
  gone->channels->close();

  for (const auto& plugin : m_plugins) plugin->window_destroyed(gone->window_label);
  if (m_builder.window_event)
    m_builder.window_event(ShellWindow(shared_from_this(), gone->window_label), WindowEvent::Destroyed);
  // Only while gtk_main runs: the last window going runs the exit plugins and ends the loop, and
  // run's own call to run_exit_plugins then does nothing.
  if (m_pages.empty() && gtk_main_level() > 0) {
    run_exit_plugins();
    gtk_main_quit();
  }
}

void GtkWindowShell::handle_changed(PageWindow& page) {
  for (const auto& plugin : m_plugins) plugin->window_changed(page);
}

void GtkWindowShell::handle_page_message(PageWindow& page, std::string_view text, void* reply_pointer,
                                         void* context_pointer) {
  auto* reply = static_cast<WebKitScriptMessageReply*>(reply_pointer);
  auto* context = static_cast<JSCContext*>(context_pointer);
  // Without a context no answer value can be made, so the call fails at once.
  if (!context) {
    webkit_script_message_reply_return_error_message(reply, "the page call has no script context");
    return;
  }
  auto message = read_page_message(text);
  // A message that cannot be read is answered with an error under an empty name.
  auto sink = std::make_shared<PageReply>(reply, context, message ? message->name : std::string());
  if (!message) {
    sink->deliver(CommandAnswer::error(std::move(message.error())));
    return;
  }
  // Plugins are asked first, in order, and the first one that answers takes the operation; only
  // then do the built-in operations run.
  const ShellOperationServer shell_operations = [this, &page](std::string_view name, const JsonValue& args) {
    for (const auto& plugin : m_plugins) {
      if (auto answer = plugin->page_operation(name, args, page)) return answer;
    }
    return run_shell_operation(name, args, page, m_description);
  };
  // A call no command takes is released unanswered; the reply then gives the not-found text.
  (void)route_page_message(
      std::move(*message), m_routes, shell_operations,
      std::make_shared<GtkCallerPage>(shared_from_this(), page.window_label, page.channels), application(),
      ReplyHandle(sink));
}

ShellResult<void> GtkWindowShell::reload(std::string_view label) {
  return with_page(label, [](PageWindow& page) -> ShellResult<void> {
    webkit_web_view_reload(page.view.get());
    return {};
  });
}

ShellResult<void> GtkWindowShell::destroy(std::string_view label) {
  // Does not wait: the window goes when the event loop gets to it.
  if (!post_to_main([this, self = shared_from_this(), label = std::string(label)] {
        if (PageWindow* page = page_of(label)) gtk_widget_destroy(GTK_WIDGET(page->window.get()));
      }))
    return std::unexpected(std::string(event_loop_gone_text));
  return {};
}

ShellResult<void> GtkWindowShell::set_position(std::string_view label, PhysicalPosition position) {
  return with_page(label, [position](PageWindow& page) -> ShellResult<void> {
    page.move_to(position);
    return {};
  });
}

ShellResult<void> GtkWindowShell::show(std::string_view label) {
  return with_page(label, [](PageWindow& page) -> ShellResult<void> {
    gtk_widget_show(GTK_WIDGET(page.window.get()));
    gtk_window_present(page.window.get());
    return {};
  });
}

ShellResult<void> GtkWindowShell::focus(std::string_view label) {
  return with_page(label, [](PageWindow& page) -> ShellResult<void> {
    gtk_window_present(page.window.get());
    return {};
  });
}

ShellResult<bool> GtkWindowShell::is_always_on_top(std::string_view label) {
  // Answered from the stored flag that set_always_on_top keeps, not from the window manager.
  return with_page(label, [](PageWindow& page) -> ShellResult<bool> { return page.always_on_top; });
}

ShellResult<void> GtkWindowShell::set_always_on_top(std::string_view label, bool on_top) {
  return with_page(label, [on_top](PageWindow& page) -> ShellResult<void> {
    gtk_window_set_keep_above(page.window.get(), on_top);
    page.always_on_top = on_top;
    return {};
  });
}

ShellResult<std::vector<MonitorInfo>> GtkWindowShell::monitors() {
  return call_on_main([]() -> ShellResult<std::vector<MonitorInfo>> { return list_monitors(); });
}

ShellResult<std::optional<MonitorInfo>> GtkWindowShell::monitor_of(std::string_view label) {
  return with_page(label, [](PageWindow& page) -> ShellResult<std::optional<MonitorInfo>> {
    return monitor_of_window(page.window.get());
  });
}

ShellResult<std::filesystem::path> GtkWindowShell::app_data_dir() {
  // Uses no GTK state, so it runs on the calling thread.
  return app_data_folder(m_description.identifier);
}

ShellResult<void> GtkWindowShell::restart() {
  return call_on_main([this]() -> ShellResult<void> {
    // Exit plugins run before the program is started again.
    run_exit_plugins();
    // The program at the path it was started from: after an update, the new bundle's.
    auto restarted = exec_remembered_program();
    // If the call comes back, clearing the flag lets the exit plugins run again when the shell
    // really exits.
    m_exit_plugins_ran = false;
    return restarted;
  });
}

} // namespace quorath
