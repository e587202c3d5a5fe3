/*
 * Drives the glyph commands font_metrics, rasterize and font_families through dispatch_command
 * against a fake bridge, and checks the setup done by start_glyph_service. GlyphBridge gives each
 * test a fresh data folder. Each call goes through a separate FakeBridge that shares its shell and
 * state, so every call has its own answer recorder. The tests cover argument errors worded by the
 * dispatcher, a glyph thread that failed to start, requests still queued when the receiver is
 * dropped, repeated starts, a missing data folder, and HOME being unset or not UTF-8.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "app/dispatch/dispatch.hpp"
#include "app/glyph_service/glyph_commands.hpp"
#include "app/glyph_service/glyph_service.hpp"
#include "tests/app/bridge_support/fake_bridge.hpp"

namespace quorath {
namespace {

namespace fs = std::filesystem;
using testing::FakeBridge;

const fs::path fixture_folder = QUORATH_GLYPH_TEST_DATA;

// A bridge whose data folder is a fresh temporary folder, removed afterwards.
struct GlyphBridge {
  GlyphBridge() {
    // mkdtemp rewrites the XXXXXX in place, so pattern must be a writable buffer that holds the
    // final path.
    std::string pattern = (fs::temp_directory_path() / "glyph-service-XXXXXX").string();
    data_dir = mkdtemp(pattern.data());
    // start_glyph_service creates its fonts folder under this shell data folder.
    bridge.shell->data_dir = data_dir;
  }
  ~GlyphBridge() { fs::remove_all(data_dir); }

  // Dispatches one call and waits for its answer.
  CommandAnswer call(const std::string& name, std::string_view payload) {
    // A fresh FakeBridge per call keeps the recorder to this call's answer. Sharing shell and
    // state lets the call see a GlyphService that an earlier start managed.
    FakeBridge one;
    one.shell = bridge.shell;
    one.state = bridge.state;
    // A refused dispatch and a call with no answer both come back as CommandAnswer::none.
    if (!dispatch_command(one.call(name, JsonValue::parse(payload)))) return CommandAnswer::none();
    return one.recorder->wait_for_answer().value_or(CommandAnswer::none());
  }

  FakeBridge bridge;
  fs::path data_dir;
};

// Fonts of the test's own choosing, so that answers do not depend on the machine.
GlyphEngineOptions test_fonts() {
  GlyphEngineOptions options;
  // The families check in AnswerThroughTheDispatcher expects a family from each of these two
  // folders.
  options.system_font_folders = std::vector<fs::path>{"/usr/share/fonts/truetype/dejavu"};
  options.bitmap_font_folders = std::vector<fs::path>{"/usr/share/wine/fonts"};
  return options;
}

CommandAnswer json(std::string text) {
  return CommandAnswer::json_text(std::move(text));
}
CommandAnswer error(std::string text) {
  return CommandAnswer::error(std::move(text));
}

TEST(GlyphCommands, AnswerThroughTheDispatcher) {
  GlyphBridge glyphs;
  auto app = glyphs.bridge.app();
  ASSERT_TRUE(start_glyph_service(app, test_fonts()));
  // A successful start leaves a fonts folder under the data folder.
  EXPECT_TRUE(fs::is_directory(glyphs.data_dir / "fonts"));

  // The built-in family is matched without regard to case and in both spec forms. It answers with
  // the family name as stored, not as asked.
  const std::string builtin_metrics =
      R"({"family":"Quorath Mono","ascent":13,"descent":3,"lineHeight":16,"cellWidth":9,"monospace":true,)"
      R"("raster":true,"syntheticBold":false,"underlinePosition":1,"underlineThickness":1})";
  // In these cases, bold on a raster font reports syntheticBold true, and empty chars gives an
  // empty list. Size 70000 surfaces the engine's own error text. Bad or missing arguments are
  // refused by the dispatcher with the argument and command named, before the service is asked.
  const struct {
    const char* command;
    const char* payload;
    CommandAnswer expected;
  } cases[] = {
      {"font_metrics", R"({"spec":{"family":"QUORATH MONO","sizePx":16}})", json(builtin_metrics)},
      {"font_metrics", R"({"spec":["quorath mono",16]})", json(builtin_metrics)},
      {"font_metrics", R"({"spec":{"family":"Fixedsys","sizePx":15,"bold":true}})",
       json(R"({"family":"Fixedsys","ascent":12,"descent":3,"lineHeight":15,"cellWidth":8,"monospace":true,)"
            R"("raster":true,"syntheticBold":true,"underlinePosition":1,"underlineThickness":1})")},
      {"rasterize", R"({"spec":{"family":"Quorath Mono","sizePx":16},"chars":""})", json("[]")},
      {"rasterize", R"({"spec":{"family":"DejaVu Sans Mono","sizePx":70000},"chars":"A"})",
       error("Raster overflow")},
      {"font_metrics", R"({"spec":{"family":"Quorath Mono","sizePx":16.0}})",
       error("invalid argument `spec` of command `font_metrics`: invalid type: floating point `16.0`, "
             "expected u32")},
      {"font_metrics", R"({"spec":["Quorath Mono"]})",
       error("invalid argument `spec` of command `font_metrics`: invalid length 1, expected struct FontSpec "
             "with 5 elements")},
      {"font_metrics", R"({})", error("command `font_metrics` is missing required key `spec`")},
      {"rasterize", R"({"spec":["Quorath Mono",16]})",
       error("command `rasterize` is missing required key `chars`")},
      {"rasterize", R"({"spec":["Quorath Mono",16],"chars":7})",
       error(
           "invalid argument `chars` of command `rasterize`: invalid type: integer `7`, expected a string")},
      {"rasterize", R"({"spec":{"family":"Quorath Mono","sizePx":16,"antialias":"GRAY"},"chars":"A"})",
       error("invalid argument `spec` of command `rasterize`: unknown variant `GRAY`, expected one of `off`, "
             "`gray`, `lcd`")},
  };
  for (const auto& c : cases)
    EXPECT_EQ(glyphs.call(c.command, c.payload), c.expected) << c.command << " " << c.payload;

  // "AA" must give two identical glyph entries, not one per distinct character.
  const CommandAnswer doubled =
      glyphs.call("rasterize", R"({"spec":["Quorath Mono",16,true,true,"lcd"],"chars":"AA"})");
  ASSERT_EQ(doubled.kind, CommandAnswer::Kind::Json) << doubled.text;
  const auto glyph_list = JsonValue::parse(doubled.text);
  ASSERT_EQ(glyph_list.size(), 2u);
  EXPECT_EQ(glyph_list[0]["ch"], 65);
  EXPECT_EQ(glyph_list[1], glyph_list[0]);
  // 144 coverage values, which equals cellWidth 9 times lineHeight 16 from the built-in metrics.
  EXPECT_EQ(glyph_list[0]["coverage"].size(), 9u * 16u);
  // The raw text is checked too, so that ch is written first and then width.
  EXPECT_EQ(doubled.text.substr(0, 16), R"([{"ch":65,"width)");

  // The list joins both configured folders with the built-in family. Only families with fixed
  // sizes carry sizes, and a scalable one omits the key instead of writing null.
  const CommandAnswer families = glyphs.call("font_families", "{}");
  ASSERT_EQ(families.kind, CommandAnswer::Kind::Json);
  const auto list = JsonValue::parse(families.text);
  std::vector<std::string> names;
  for (const auto& family : list) names.push_back(family["name"]);
  EXPECT_NE(std::ranges::find(names, "Fixedsys Excelsior 3.01"), names.end());
  EXPECT_NE(std::ranges::find(names, "DejaVu Sans Mono"), names.end());
  EXPECT_NE(families.text.find(R"({"name":"Quorath Mono","monospace":true,"sizes":[10,12,15]})"),
            std::string::npos);
  EXPECT_NE(families.text.find(R"({"name":"DejaVu Sans Mono","monospace":true})"), std::string::npos);
  EXPECT_EQ(families.text.find("null"), std::string::npos);
}

TEST(GlyphCommands, WithoutTheServiceTheStateIsMissing) {
  GlyphBridge glyphs;
  // The payload holds both spec and chars, so the missing state, not argument reading, is what
  // each command reports.
  for (const char* command : {"font_metrics", "rasterize", "font_families"}) {
    EXPECT_EQ(glyphs.call(command, R"({"spec":["Quorath Mono",16],"chars":"A"})"),
              error(std::string("command `") + command + "` needs the state `glyphs`, which is not managed"));
  }
}

TEST(GlyphCommands, AnEndedGlyphThreadRefusesSendsAndListsNoFamilies) {
  GlyphBridge glyphs;
  auto [sender, receiver] = make_glyph_request_queue();
  GlyphEngineOptions failing = test_fonts();
  // The library constructor fails, so glyph_thread_main prints its error and returns on this
  // thread, dropping the receiver before the sender is managed.
  failing.new_library = [](FT_Memory, FT_Library*) -> FT_Error { return FT_Err_Out_Of_Memory; };
  ::testing::internal::CaptureStderr();
  glyph_thread_main(std::move(receiver), failing);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "FreeType init failed: Out of memory\n");
  glyphs.bridge.state->manage(GlyphService{std::move(sender)});
  // Sends fail at once on the closed queue. font_families does not report an error and answers an
  // empty list instead.
  EXPECT_EQ(glyphs.call("font_metrics", R"({"spec":["Quorath Mono",16]})"),
            error("sending on a closed channel"));
  EXPECT_EQ(glyphs.call("rasterize", R"({"spec":["Quorath Mono",16],"chars":"A"})"),
            error("sending on a closed channel"));
  EXPECT_EQ(glyphs.call("font_families", "{}"), json("[]"));
}

TEST(GlyphCommands, RequestsStillQueuedWhenTheThreadStopsSeeTheirSlotClosed) {
  GlyphBridge glyphs;
  auto [sender, receiver] = make_glyph_request_queue();
  // The receiver is kept alive but never served, so sends succeed and the requests sit in the
  // queue.
  auto held = std::make_unique<GlyphRequestReceiver>(std::move(receiver));
  glyphs.bridge.state->manage(GlyphService{std::move(sender)});
  const struct {
    const char* command;
    const char* payload;
    CommandAnswer expected;
  } cases[] = {
      {"font_metrics", R"({"spec":["Quorath Mono",16]})", error("channel closed")},
      {"rasterize", R"({"spec":["Quorath Mono",16],"chars":"A"})", error("channel closed")},
      {"font_families", "{}", json("[]")},
  };
  // One FakeBridge per call keeps each answer apart.
  std::vector<FakeBridge> calls(std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    calls[i].shell = glyphs.bridge.shell;
    calls[i].state = glyphs.bridge.state;
    ASSERT_TRUE(dispatch_command(calls[i].call(cases[i].command, JsonValue::parse(cases[i].payload))));
  }
  // Nobody serves the queue; the answers come only once the receiving end is gone.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  // The sleep only gives an early wrong answer a chance to show up. It cannot prove that none
  // would come later.
  for (auto& call : calls) EXPECT_TRUE(call.recorder->answers().empty());
  // Dropping the receiver closes the queue. Queued requests then see "channel closed", unlike the
  // "sending on a closed channel" error when the receiver is already gone before the send.
  held.reset();
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(calls[i].recorder->wait_for_answer(), cases[i].expected) << cases[i].command;
  }
}

TEST(StartGlyphService, ASecondStartKeepsTheFirstService) {
  GlyphBridge glyphs;
  auto app = glyphs.bridge.app();
  ASSERT_TRUE(start_glyph_service(app, test_fonts()));
  const auto first = glyphs.bridge.state->get<GlyphService>();
  ASSERT_TRUE(start_glyph_service(app, test_fonts()));
  // The second start still reports success, but the managed GlyphService stays the very first one.
  EXPECT_EQ(glyphs.bridge.state->get<GlyphService>(), first);
  EXPECT_EQ(glyphs.call("font_metrics", R"({"spec":["Quorath Mono",13]})").kind, CommandAnswer::Kind::Json);
}

TEST(StartGlyphService, AnUnknownDataFolderIsTheSetupErrorAndStartsNothing) {
  GlyphBridge glyphs;
  // With no data folder, start fails with "unknown path" before managing any state.
  glyphs.bridge.shell->data_dir.reset();
  auto app = glyphs.bridge.app();
  EXPECT_EQ(start_glyph_service(app), std::unexpected(std::string("unknown path")));
  EXPECT_EQ(glyphs.bridge.state->get<GlyphService>(), nullptr);
}

TEST(StartGlyphService, AFontsFolderThatCannotBeCreatedIsIgnored) {
  GlyphBridge glyphs;
  // A file at the fonts path makes creating the folder impossible. The start still succeeds and
  // commands still answer.
  std::ofstream(glyphs.data_dir / "fonts") << "a file where the folder should be";
  auto app = glyphs.bridge.app();
  ASSERT_TRUE(start_glyph_service(app, test_fonts()));
  EXPECT_EQ(glyphs.call("font_metrics", R"({"spec":["Quorath Mono",16]})").kind, CommandAnswer::Kind::Json);
}

// The real start reads HOME for the user's font folders; the family list must come whatever
// HOME holds.
TEST(StartGlyphService, FamiliesAreListedWithHomeUnsetAndWithHomeNotUtf8) {
  const char* saved = std::getenv("HOME");
  // The value is copied, because setenv and unsetenv may invalidate the pointer that getenv
  // returned.
  const std::string saved_home = saved ? saved : "";
  // nullptr stands for HOME unset. The second value is a path that is not valid UTF-8.
  for (const char* home : {static_cast<const char*>(nullptr), "/nonexistent/\xff\xfe"}) {
    GlyphBridge glyphs;
    if (home) {
      setenv("HOME", home, 1);
    } else {
      unsetenv("HOME");
    }
    auto app = glyphs.bridge.app();
    // This uses the default options, not test_fonts, so the real font folders are searched.
    ASSERT_TRUE(start_glyph_service(app));
    const CommandAnswer families = glyphs.call("font_families", "{}");
    ASSERT_EQ(families.kind, CommandAnswer::Kind::Json);
    EXPECT_NE(families.text.find(R"({"name":"Fixedsys Excelsior 3.01","monospace":true,"sizes":[12]})"),
              std::string::npos);
    EXPECT_NE(families.text.find(R"("name":"Quorath Mono")"), std::string::npos);
  }
  // HOME is restored after both runs, so later tests see the environment they started with.
  if (saved) {
    setenv("HOME", saved_home.c_str(), 1);
  } else {
    unsetenv("HOME");
  }
}

} // namespace
} // namespace quorath
