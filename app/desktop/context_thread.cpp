/*
 * Builds the program context on a separate pthread with a fixed stack size and hands the result
 * back to the caller. build_context_on_thread keeps the result slot on its own stack and gives its
 * address to the thread body. It joins the thread before reading the slot, so the slot outlives
 * every use the thread makes of it. The body turns both an error result and an escaping exception
 * into error text, so nothing is thrown across the thread boundary.
 */
#include "app/desktop/context_thread.hpp"

#include <cstring>
#include <exception>
#include <optional>
#include <pthread.h>

#include "app/dispatch/command_table.hpp"

namespace quorath {
namespace {

// The thread's result slot: filled once by the thread, read by the first thread after the join.
struct ContextSlot {
  ContextBuilder build;
  std::optional<std::expected<ProgramContext, std::string>> result;
};

void* context_thread_body(void* data) {
  auto* slot = static_cast<ContextSlot*>(data);
  pthread_setname_np(pthread_self(), "context");
  try {
    // Nothing may be thrown out of a pthread start routine, so each outcome of the builder is
    // caught here and stored in the slot instead.
    slot->result = slot->build();
  } catch (const std::exception& error) {
    slot->result = std::unexpected(std::string(error.what()));
  } catch (...) {
    slot->result = std::unexpected(std::string("unknown failure"));
  }
  return nullptr;
}

} // namespace

std::expected<ProgramContext, std::string> context_thread_main() {
  return build_program_context(AssetTable::embedded(), command_names());
}

std::expected<ProgramContext, std::string> build_context_on_thread(ContextBuilder build) {
  ContextSlot slot{std::move(build), std::nullopt};
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstacksize(&attributes, context_thread_stack_size);
  pthread_t thread;
  const int started = pthread_create(&thread, &attributes, context_thread_body, &slot);
  pthread_attr_destroy(&attributes);
  if (started != 0)
    return std::unexpected("unable to create thread with 8MiB stack: " + std::string(std::strerror(started)));
  // The slot is read only after a successful join, so the thread's write to it is complete by
  // then.
  if (const int joined = pthread_join(thread, nullptr); joined != 0)
    return std::unexpected("cannot wait for the context thread: " + std::string(std::strerror(joined)));
  if (!slot.result) return std::unexpected(std::string("the context thread gave no context"));
  return std::move(*slot.result);
}

} // namespace quorath
