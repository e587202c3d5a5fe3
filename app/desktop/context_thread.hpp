#pragma once
// The compiled-in context is built on a short-lived thread with a large stack: its one long
// construction routine needs more stack than the first thread can be relied on to have.
#include <cstddef>
#include <expected>
#include <functional>
#include <string>

#include "app/config/program_context.hpp"

namespace quorath {

inline constexpr std::size_t context_thread_stack_size = 8 * 1024 * 1024;

// Where a context failure is reported: the process exits with this status.
inline constexpr int context_failure_status = 101;

using ContextBuilder = std::function<std::expected<ProgramContext, std::string>()>;

// The body of the context thread: builds the context from the embedded assets.
[[nodiscard]] std::expected<ProgramContext, std::string> context_thread_main();

// Runs `build` on a thread named "context" with an 8 MiB stack and waits for it. An error, or
// an exception escaping `build`, comes back as the error text; a thread that cannot be started
// or joined is an error too.
[[nodiscard]] std::expected<ProgramContext, std::string> build_context_on_thread(ContextBuilder build);

} // namespace quorath
