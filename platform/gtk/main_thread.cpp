/*
 * Moves work onto the thread that owns GLib's default main context, and refuses it once the loop
 * is marked as ended.
 */
#include "platform/gtk/main_thread.hpp"

#include <atomic>

#include <glib.h>

namespace quorath {
namespace {

std::atomic<bool> g_loop_running{false};

gboolean run_posted(gpointer data) {
  (*static_cast<std::move_only_function<void()>*>(data))();
  return G_SOURCE_REMOVE;
}

// GLib calls this after the work has run or when its source is dropped unrun, so the heap box is
// freed either way.
void free_posted(gpointer data) {
  delete static_cast<std::move_only_function<void()>*>(data);
}

} // namespace

void set_main_loop_running(bool running) {
  g_loop_running.store(running);
}

bool on_main_thread() {
  return g_main_context_is_owner(g_main_context_default()) != FALSE;
}

bool post_to_main(std::move_only_function<void()> work) {
  if (!g_loop_running.load()) return false;
  g_main_context_invoke_full(nullptr, G_PRIORITY_DEFAULT, run_posted,
                             new std::move_only_function<void()>(std::move(work)), free_posted);
  return true;
}

} // namespace quorath
