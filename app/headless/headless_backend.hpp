#pragma once
// The headless backend of the command bridge: one page call per line on standard input, one line
// per answer and per channel message on standard output (docs/headless.md). The calling window
// is "main". The end of input counts as the main window being destroyed; the backend returns
// once every call has been answered and every channel released.
#include <iosfwd>
#include <string>

#include "platform/bridge/application_builder.hpp"

namespace quorath {

// Runs the setup hook, serves the input and returns the process's exit status. A setup hook
// that fails stops the program with a fatal error.
// Lines go to the file descriptor `output`.
int run_headless(ApplicationBuilder builder, std::string identifier, std::istream& input, int output);

} // namespace quorath
