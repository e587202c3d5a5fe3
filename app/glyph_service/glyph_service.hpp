#pragma once

// The glyph service: the thread "glyphs", which owns every font object, and the setup hook that
// starts it and registers its request sender as the managed state GlyphService.

#include <expected>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "app/glyph_service/glyph_request.hpp"
#include "glyphs/glyph_engine.hpp"
#include "platform/bridge/application_handle.hpp"

namespace quorath {

// The setup hook: creates the "fonts" folder in the application data folder (a failure is
// ignored), starts the glyph thread with that folder as its extra font folder, and registers
// GlyphService unless one is registered already. Fails only when the application data folder
// cannot be determined.
[[nodiscard]] std::expected<void, std::string> start_glyph_service(ApplicationHandle& app);

// The same with the engine's options given, for tests and benchmarks.
[[nodiscard]] std::expected<void, std::string> start_glyph_service(ApplicationHandle& app,
                                                                   GlyphEngineOptions options);

// The thread body: builds the engine and serves requests in arrival order until every sender
// is gone. A FreeType start that fails writes "FreeType init failed: " and the error to standard
// error and ends the thread; so does an impossible state, reported on standard error.
void glyph_thread_main(GlyphRequestReceiver receiver, GlyphEngineOptions options);

// Serves one request with the engine.
void serve_glyph_request(GlyphEngine& engine, GlyphRequest request);

// Starts glyph_thread_main on a detached thread named "glyphs" with a 2 MiB stack; a thread
// that cannot be started stops the program ("spawn glyph thread").
void spawn_glyph_thread(GlyphRequestReceiver receiver, GlyphEngineOptions options);

} // namespace quorath
