/*
 * Times the glyph commands as the dispatcher runs them, with rasterize over two families and
 * font_metrics, next to a bare FreeType loop and to building the glyph engine. All command calls
 * share one glyph thread and queue, which glyph_state starts on first use. answer_size sends each
 * call through find_command and block_on and aborts on any non-JSON answer. Each command runs once
 * before its timed loop, so the first opening of a face is not timed.
 */
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/dispatch/command_table.hpp"
#include "app/glyph_service/glyph_service.hpp"
#include "platform/runtime/runtime.hpp"

namespace quorath {
namespace {

// Only the bare FreeType loop reads this path. The commands find their fonts through the options
// taken from the environment.
const char* const dejavu_sans_mono = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";

// Characters 0x20 up to 0x7E, which is 0x7F - 0x20 = 95 characters.
std::string printable_ascii() {
  std::string text;
  for (char c = 0x20; c < 0x7F; ++c) text.push_back(c);
  return text;
}

// One glyph service for the whole run, started as the program starts it, with the machine's fonts.
std::shared_ptr<ManagedState> glyph_state() {
  // The static initializer runs once, so every benchmark talks to the same thread. The sender goes
  // into the managed GlyphService, and the receiver goes to the thread.
  static std::shared_ptr<ManagedState> state = [] {
    auto managed = std::make_shared<ManagedState>();
    auto [sender, receiver] = make_glyph_request_queue();
    spawn_glyph_thread(std::move(receiver), glyph_engine_options_from_environment({}));
    managed->manage(GlyphService{std::move(sender)});
    return managed;
  }();
  return state;
}

// Every call carries the one shared glyph state in its ApplicationHandle.
CommandCall glyph_call(std::string name, JsonValue args) {
  return CommandCall{std::move(name), std::move(args), nullptr, ApplicationHandle(nullptr, glyph_state()),
                     ReplyHandle()};
}

// The command as the dispatcher runs it: its arguments pulled from the call, then its handler.
std::size_t answer_size(const CommandCall& call) {
  // The result of find_command is used without a check, so the name must be one that the command
  // table holds.
  CommandAnswer answer = block_on(find_command(call.name)->run_async(call));
  if (answer.kind != CommandAnswer::Kind::Json) {
    std::fprintf(stderr, "%s: %s\n", call.name.c_str(), answer.text.c_str());
    std::abort();
  }
  return answer.text.size();
}

// answer_bytes reports the average size of the answer text per timed iteration.
void rasterize_command_for(benchmark::State& state, const char* family) {
  const CommandCall call =
      glyph_call("rasterize", JsonValue{{"spec", {{"family", family}, {"sizePx", 16}, {"antialias", "gray"}}},
                                        {"chars", printable_ascii()}});
  answer_size(call); // opens and caches the face
  std::size_t bytes = 0;
  for (auto _ : state) bytes += answer_size(call);
  state.counters["answer_bytes"] = static_cast<double>(bytes) / static_cast<double>(state.iterations());
}

void BM_RasterizeCommandDejaVuSansMono(benchmark::State& state) {
  rasterize_command_for(state, "DejaVu Sans Mono");
}
void BM_RasterizeCommandBuiltin(benchmark::State& state) {
  rasterize_command_for(state, "Quorath Mono");
}

// The same 95 characters straight through FreeType: the floor the command is measured against.
void BM_BareFreetypeLoop(benchmark::State& state) {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  // Either failure skips the benchmark instead of failing the run.
  if (FT_Init_FreeType(&library) || FT_New_Face(library, dejavu_sans_mono, 0, &face)) {
    state.SkipWithError("DejaVu Sans Mono is not installed");
    return;
  }
  const std::string text = printable_ascii();
  for (auto _ : state) {
    for (char c : text) {
      FT_Set_Pixel_Sizes(face, 0, 16);
      // FT_LOAD_RENDER rasterizes during the load, at the same 16 px that the command spec asks
      // for.
      FT_Load_Char(face, static_cast<FT_ULong>(c), FT_LOAD_RENDER);
      benchmark::DoNotOptimize(face->glyph->bitmap.buffer);
    }
  }
  FT_Done_Face(face);
  FT_Done_FreeType(library);
}

void BM_FontMetricsCommand(benchmark::State& state) {
  const CommandCall call = glyph_call(
      "font_metrics",
      JsonValue{{"spec", {{"family", "DejaVu Sans Mono"}, {"sizePx", 16}, {"antialias", "gray"}}}});
  // This untimed warm-up call plays the same part as the first call in rasterize_command_for.
  answer_size(call);
  for (auto _ : state) benchmark::DoNotOptimize(answer_size(call));
}

// Everything the glyph thread builds before it serves its first request.
void BM_GlyphThreadStartup(benchmark::State& state) {
  // The options are read outside the loop, so only creating the engine is timed.
  const GlyphEngineOptions options = glyph_engine_options_from_environment({});
  for (auto _ : state) {
    auto engine = create_glyph_engine(options);
    if (!engine) std::abort();
    // Keeping the face count live stops the build from being optimized away.
    benchmark::DoNotOptimize(engine->database.faces().size());
  }
}

BENCHMARK(BM_RasterizeCommandDejaVuSansMono)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RasterizeCommandBuiltin)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareFreetypeLoop)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FontMetricsCommand)->Unit(benchmark::kMicrosecond);
// The run is fixed at ten iterations rather than left to the library's own choice of count.
BENCHMARK(BM_GlyphThreadStartup)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace
} // namespace quorath

BENCHMARK_MAIN();
