#pragma once
// The windowed program: builds the application on the desktop shell and runs it until the last
// window is gone.

namespace quorath {

// Flags: --automation lets WebKitWebDriver drive the program; --no-web-sandbox (or the
// environment variable QUORATH_WEB_SANDBOX=0) turns the web process sandbox off where it
// cannot run. Returns the exit status.
int run(int argc, char** argv);

} // namespace quorath
