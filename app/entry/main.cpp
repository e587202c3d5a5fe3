// The program quorath-client: with --headless the command bridge on standard input and output;
// otherwise it starts the windowed client, quorath-client-desktop beside it. Only that program
// links the desktop shell, so a headless run loads no GTK or WebKit library. Units that are not
// part of this build are left out by CMake.
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <string_view>

#include "app/dispatch/dispatch.hpp"
#include "app/headless/headless_backend.hpp"
#include "app/updates/pending.hpp"
#include "app/updates/update_checker.hpp"
#include "platform/process/memory_arenas.hpp"
#include "platform/process/program_invocation.hpp"

#if QUORATH_HAVE_CONFIG
#include "app/config/program_config.hpp"
#endif
#if QUORATH_HAVE_CONNECTION
#include "app/connection/connection_table.hpp"
#endif
#if QUORATH_HAVE_GLYPH_SERVICE
#include "app/glyph_service/glyph_service.hpp"
#endif

namespace {

std::string application_identifier() {
#if QUORATH_HAVE_CONFIG
  return quorath::program_config().identifier;
#else
  return "com.quorath.client";
#endif
}

int run_headless_program() {
  quorath::limit_memory_arenas();
  quorath::ApplicationBuilder builder;
  builder.manage(quorath::Pending{});
  builder.manage(quorath::UpdateFacility{quorath::updater_settings(), quorath::program_invocation().program});
#if QUORATH_HAVE_GLYPH_SERVICE
  builder.setup = [](quorath::ApplicationHandle& app) { return quorath::start_glyph_service(app); };
#endif
#if QUORATH_HAVE_CONNECTION
  builder.window_event = quorath::on_window_destroyed;
#endif
  builder.command_handler = quorath::dispatch_command;
  return quorath::run_headless(std::move(builder), application_identifier(), std::cin, STDOUT_FILENO);
}

int run_windowed_program() {
#if QUORATH_HAVE_DESKTOP
  const quorath::ProgramInvocation& invocation = quorath::program_invocation();
  const auto desktop = invocation.program.parent_path() / "quorath-client-desktop";
  const auto started = quorath::exec_program(desktop, invocation.arguments);
  std::fprintf(stderr, "quorath-client: cannot start the windowed client %s: %s\n", desktop.c_str(),
               started.error().c_str());
#else
  std::fputs("quorath-client: the windowed shell is not built into this program; run it with --headless\n",
             stderr);
#endif
  return 2;
}

} // namespace

int main(int argc, char** argv) {
  // First, before an update can replace the program file: a restart starts what this path names.
  quorath::remember_program_invocation(argc, argv);
  for (int i = 1; i < argc; ++i) {
    if (std::string_view(argv[i]) == "--headless") return run_headless_program();
  }
  return run_windowed_program();
}
