/*
 * Assembles the desktop application and runs it. run registers plugins and managed state on an
 * ApplicationBuilder and builds the program context on the dedicated thread. It then takes the
 * start windows from the context's window list and hands everything to the GTK shell, blocking
 * until the shell returns. Afterwards it waits for the connection tasks and only then reports any
 * run error, ending the process through fatal.
 */
#include "app/desktop/run.hpp"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <vector>

#include "app/config/program_shell_description.hpp"
#include "app/connection/connection_manager.hpp"
#include "app/connection/connection_table.hpp"
#include "app/desktop/context_thread.hpp"
#include "app/desktop/desktop_plugins.hpp"
#include "app/desktop/link_opener.hpp"
#include "app/desktop/window_state.hpp"
#include "app/dispatch/dispatch.hpp"
#include "app/updates/pending.hpp"
#include "app/updates/update_checker.hpp"
#include "app/glyph_service/glyph_service.hpp"
#include "app/windows/window_commands.hpp"
#include "app/windows/window_requests.hpp"
#include "platform/files/app_data_folder.hpp"
#include "platform/gtk/gtk_file_dialogs.hpp"
#include "platform/gtk/gtk_window_shell.hpp"
#include "platform/gtk/open_uri.hpp"
#include "platform/process/program_invocation.hpp"

namespace quorath {
namespace {

// Every argument is scanned, argv[0] included. Unknown arguments are ignored and repeated ones
// change nothing. The environment variable can only turn the sandbox off: QUORATH_WEB_SANDBOX=1
// leaves the flag as the arguments set it.
ShellOptions shell_options(int argc, char** argv) {
  ShellOptions options;
  for (int i = 0; i < argc; ++i) {
    const std::string_view argument(argv[i]);
    if (argument == "--automation")
      options.automation = true;
    else if (argument == "--no-web-sandbox")
      options.web_sandbox = false;
  }
  if (const char* sandbox = std::getenv("QUORATH_WEB_SANDBOX"); sandbox && std::string_view(sandbox) == "0")
    options.web_sandbox = false;
  return options;
}

// Writes the message to standard error and ends the process with the same status a context failure
// returns.
[[noreturn]] void fatal(const std::string& message) {
  std::fprintf(stderr, "quorath-client: %s\n", message.c_str());
  std::fflush(stderr);
  std::exit(context_failure_status);
}

} // namespace

int run(int argc, char** argv) {
  // The registrations, in the order the shell applies them.
  ApplicationBuilder builder;
  std::vector<std::shared_ptr<ShellPlugin>> plugins;
  // The access policy and the updater settings are compiled in; the link opener needs the
  // policy's address scope before the context exists.
  plugins.push_back(std::make_shared<LinkOpenerPlugin>(AccessPolicy{}, open_with_default_handler));
  plugins.push_back(std::make_shared<NativeDialogPlugin>());
  plugins.push_back(std::make_shared<UpdaterPlugin>(updater_settings()));
  builder.manage(NativeDialogs{std::make_shared<GtkFileDialogs>()});
  builder.manage(Pending{});
  builder.manage(UpdateFacility{updater_settings(), program_invocation().program});
  const std::string identifier = program_config().identifier;
  // The lambda holds a copy of the identifier, so the folder is looked up each time the plugin
  // asks for it. An unavailable folder comes back as nullopt.
  plugins.push_back(std::make_shared<WindowStatePlugin>(
      [identifier]() -> std::optional<std::filesystem::path> {
        auto folder = app_data_folder(identifier);
        return folder ? std::optional(*folder) : std::nullopt;
      },
      track_main_window_only));
  builder.setup = [](ApplicationHandle& app) { return start_glyph_service(app); };
  builder.window_event = on_window_destroyed;
  builder.command_handler = dispatch_command;

  // Built before the shell is created, so a failure here returns before any shell or window
  // exists.
  auto context = build_context_on_thread(context_thread_main);
  if (!context) {
    std::fprintf(stderr, "quorath-client: the generated context failed during its creation: %s\n",
                 context.error().c_str());
    return context_failure_status;
  }
  // Kept as a shared pointer to const because describe_program receives the pointer itself.
  auto program = std::make_shared<const ProgramContext>(std::move(*context));

  builder.manage(WindowDefinitions{program->config.windows});
  std::vector<NewWindowRequest> start_windows;
  // Only windows marked create_at_start open now. All the definitions were registered just above.
  for (const MainWindowSpec& spec : program->config.windows) {
    if (spec.create_at_start) start_windows.push_back(window_request_from(spec));
  }

  auto shell = GtkWindowShell::create(describe_program(program), std::move(builder), std::move(plugins),
                                      shell_options(argc, argv));
  // Blocks until the shell stops running.
  auto ran = shell->run(start_windows);
  // The windows are gone and their connections told to end; none may outlive the program's
  // static objects.
  wait_for_connection_tasks();
  // The run error is reported only after the wait above, so the connection tasks have finished
  // even when the run failed.
  if (!ran) fatal("error while running the application: " + ran.error());
  return 0;
}

} // namespace quorath
