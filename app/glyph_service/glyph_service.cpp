/*
 * Starts and runs the glyph thread. start_glyph_service creates the fonts folder and the request
 * queue, hands the receiver and the engine options to a detached thread through a ThreadStart on
 * the heap, and registers the sender as GlyphService. The thread builds the engine, then answers
 * each received request through its reply slot until the queue reports no sender left. Failures
 * are written to standard error and end the thread.
 */
#include "app/glyph_service/glyph_service.hpp"

#include <pthread.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <system_error>

#include "glyphs/freetype_error.hpp"

namespace quorath {
namespace {

// Merges the three lambdas into one visitor for std::visit.
template <class... Ts>
struct Overloaded : Ts... {
  using Ts::operator()...;
};

struct ThreadStart {
  GlyphRequestReceiver receiver;
  GlyphEngineOptions options;
};

void* glyph_thread_entry(void* argument) {
  // Takes ownership of the ThreadStart that spawn_glyph_thread let go of; it is freed when this
  // function returns.
  std::unique_ptr<ThreadStart> start(static_cast<ThreadStart*>(argument));
#if defined(__linux__)
  // Linux names the thread given by its handle; macOS can name only the calling thread.
  pthread_setname_np(pthread_self(), "glyphs");
#elif defined(__APPLE__)
  pthread_setname_np("glyphs");
#endif
  glyph_thread_main(std::move(start->receiver), std::move(start->options));
  return nullptr;
}

} // namespace

void serve_glyph_request(GlyphEngine& engine, GlyphRequest request) {
  // Each branch moves the reply sender out so that send consumes it; the awaiting command then
  // receives the answer from its reply slot.
  std::visit(
      Overloaded{
          [&](FamiliesRequest& r) { std::move(r.reply).send(serve_families(engine)); },
          [&](MetricsRequest& r) { std::move(r.reply).send(serve_metrics(engine, r.spec)); },
          [&](RasterizeRequest& r) { std::move(r.reply).send(serve_rasterize(engine, r.spec, r.chars)); },
      },
      request);
}

void glyph_thread_main(GlyphRequestReceiver receiver, GlyphEngineOptions options) {
  try {
    auto engine = create_glyph_engine(options);
    if (!engine) {
      std::fprintf(stderr, "FreeType init failed: %s\n", engine.error().c_str());
      return;
    }
    while (auto request = receiver.receive()) serve_glyph_request(*engine, std::move(*request));
  } catch (const GlyphThreadFatal& fatal) {
    std::fprintf(stderr, "glyph thread stopped: %.*s\n", static_cast<int>(fatal.message.size()),
                 fatal.message.data());
  } catch (const std::exception& error) {
    std::fprintf(stderr, "glyph thread stopped: %s\n", error.what());
  }
}

void spawn_glyph_thread(GlyphRequestReceiver receiver, GlyphEngineOptions options) {
  auto start = std::make_unique<ThreadStart>(ThreadStart{std::move(receiver), std::move(options)});
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstacksize(&attributes, 2 * 1024 * 1024);
  pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
  pthread_t thread;
  // The ThreadStart stays owned here until the thread is created; on failure the program aborts.
  const int error = pthread_create(&thread, &attributes, glyph_thread_entry, start.get());
  pthread_attr_destroy(&attributes);
  if (error != 0) {
    std::fprintf(stderr, "spawn glyph thread: %s\n", std::generic_category().message(error).c_str());
    std::abort();
  }
  // From here the new thread frees the ThreadStart.
  start.release(); // the thread owns it now
}

std::expected<void, std::string> start_glyph_service(ApplicationHandle& app) {
  auto data_dir = app.app_data_dir();
  if (!data_dir) return std::unexpected(data_dir.error());
  // The two-argument overload looks the data folder up again to create the fonts folder.
  return start_glyph_service(app, glyph_engine_options_from_environment({*data_dir / "fonts"}));
}

std::expected<void, std::string> start_glyph_service(ApplicationHandle& app, GlyphEngineOptions options) {
  auto data_dir = app.app_data_dir();
  if (!data_dir) return std::unexpected(data_dir.error());
  const std::filesystem::path fonts = *data_dir / "fonts";
  std::error_code ignored;
  // A failure is ignored; the engine is still given the path of the fonts folder.
  std::filesystem::create_directories(fonts, ignored);

  auto [sender, receiver] = make_glyph_request_queue();
  spawn_glyph_thread(std::move(receiver), std::move(options));
  // A second start keeps the first service; the new thread then has no sender and ends.
  app.state().try_manage<GlyphService>(GlyphService{std::move(sender)});
  return {};
}

} // namespace quorath
