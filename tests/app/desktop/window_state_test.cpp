/*
 * Tests how main-window geometry is saved and restored: the label check, the corner-on-a-monitor
 * check, the file text's round trip, and WindowStatePlugin's run through window_created,
 * window_changed, window_destroyed and exiting. A created window that is tracked takes its saved
 * size and maximized state, and takes its saved position only if a corner lands on a monitor.
 * Destroying the window and exiting write the file, and a failed write neither stops the program
 * nor spoils the earlier file.
 */
#include "app/desktop/window_state.hpp"

#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

namespace quorath {
namespace {

// Matching is exact, so a change of case, a suffix, a trailing space or a prefix all fail.
TEST(WindowStateTest, OnlyTheWindowLabelledMainIsTracked) {
  EXPECT_TRUE(track_main_window_only("main"));
  for (const char* label : {"Main", "MAIN", "main-chat", "window-1", "window-1-chat", "main ", "", "mai"})
    EXPECT_FALSE(track_main_window_only(label)) << label;
}

// The work area covers the whole monitor in these tests.
MonitorInfo screen(std::int32_t x, std::int32_t y, std::uint32_t width, std::uint32_t height) {
  MonitorInfo monitor;
  monitor.position = {x, y};
  monitor.width = width;
  monitor.height = height;
  monitor.work_area = {x, y, width, height};
  return monitor;
}

// The second monitor spans x 1920 to 3199, so a window at x 3200 misses it, which shows right
// edges are exclusive. A window at -700,-500 sized 800x600 still counts, because its bottom-right
// corner lands at 100,100.
TEST(WindowStateTest, APositionCountsWhenOneCornerIsOnAMonitor) {
  const std::vector<MonitorInfo> monitors{screen(0, 0, 1920, 1080), screen(1920, 0, 1280, 1024)};
  struct Case {
    WindowGeometry geometry;
    bool on_screen;
  };
  const Case cases[] = {
      {{{100, 100}, 800, 600, false}, true},
      {{{-700, -500}, 800, 600, false}, true}, // only the bottom-right corner is on screen
      {{{3100, 900}, 800, 600, false}, true},  // top-left on the second monitor
      {{{3200, 0}, 800, 600, false}, false},   // just right of the second monitor
      {{{5000, 4000}, 800, 600, false}, false},
      {{{-900, 200}, 800, 600, false}, false}, // entirely left of the first monitor
      {{{1000, 1030}, 800, 100, false}, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(has_corner_on_a_monitor(c.geometry, monitors), c.on_screen)
        << c.geometry.position.x << "," << c.geometry.position.y;
  // With no monitors, no corner can be on one.
  EXPECT_FALSE(has_corner_on_a_monitor({{0, 0}, 10, 10, false}, {}));
}

// A file entry is kept only if every field is present with the right type and sign. Text that does
// not parse, or whose top level is not an object, gives an empty map.
TEST(WindowStateTest, FileRoundTripsAndSkipsDamagedEntries) {
  std::map<std::string, WindowGeometry> windows{{"main", {{-20, 30}, 900, 650, true}}};
  EXPECT_EQ(parse_window_state(write_window_state(windows)), windows);

  auto parsed = parse_window_state(R"({"main": {"x": 1, "y": 2, "width": 3, "height": 4, "maximized": false},
        "broken": {"x": "1", "y": 2, "width": 3, "height": 4, "maximized": false},
        "negative": {"x": 1, "y": 2, "width": -3, "height": 4, "maximized": false},
        "partial": {"x": 1}, "list": [1, 2]})");
  ASSERT_EQ(parsed.size(), 1u);
  EXPECT_EQ(parsed.at("main"), (WindowGeometry{{1, 2}, 3, 4, false}));
  EXPECT_TRUE(parse_window_state("{not json").empty());
  EXPECT_TRUE(parse_window_state("[]").empty());
}

// Applies moves and resizes to its own geometry and records whether it was moved. It starts at the
// origin at 1040x760, so an untouched window is easy to recognise.
class FakeWindow : public PluginWindow {
 public:
  explicit FakeWindow(std::string label) : m_label(std::move(label)) {}
  const std::string& label() const override { return m_label; }
  WindowGeometry geometry() const override { return now; }
  void move_to(PhysicalPosition position) override {
    now.position = position;
    moved = true;
  }
  void resize_to(std::uint32_t width, std::uint32_t height) override {
    now.width = width;
    now.height = height;
  }
  void maximize() override { now.maximized = true; }

  WindowGeometry now{{0, 0}, 1040, 760, false};
  bool moved = false;

 private:
  std::string m_label;
};

class WindowStatePluginTest : public ::testing::Test {
 protected:
  // The folder name joins the run's random seed and the test name. It is cleared first, so a file
  // left from an earlier run cannot be read back.
  void SetUp() override {
    folder = std::filesystem::temp_directory_path() /
             ("window-state-test-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(folder);
  }
  void TearDown() override { std::filesystem::remove_all(folder); }

  WindowStatePlugin plugin() {
    // The folder comes from a callback; an empty optional means there is nowhere to save, as the
    // homeless plugin below shows.
    return WindowStatePlugin([this] { return std::optional(folder); }, track_main_window_only);
  }
  std::string file_text() const {
    std::ifstream file(folder / window_state_file_name);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
  }
  void write_file(const std::string& text) const {
    std::filesystem::create_directories(folder);
    std::ofstream(folder / window_state_file_name) << text;
  }

  std::filesystem::path folder;
  const std::vector<MonitorInfo> monitors{screen(0, 0, 1920, 1080)};
};

TEST_F(WindowStatePluginTest, SavesMainAtExitAndRestoresItNextTime) {
  {
    auto state = plugin();
    FakeWindow main("main");
    FakeWindow further("window-1");
    state.window_created(main, monitors);
    state.window_created(further, monitors);
    main.now = {{300, 200}, 900, 650, false};
    further.now = {{50, 60}, 500, 400, false};
    state.window_changed(main);
    state.window_changed(further);
    std::vector<PluginWindow*> open{&main, &further};
    state.exiting(open);
  }
  // Only main reached the file; window-1 was created and changed but is not tracked.
  EXPECT_EQ(parse_window_state(file_text()).size(), 1u);

  auto state = plugin();
  FakeWindow main("main");
  state.window_created(main, monitors);
  EXPECT_EQ(main.now, (WindowGeometry{{300, 200}, 900, 650, false}));
  // Main differs from main in case, so this window is left where it is.
  FakeWindow other("Main");
  state.window_created(other, monitors);
  EXPECT_FALSE(other.moved);
}

TEST_F(WindowStatePluginTest, OffScreenPlaceIsDroppedButSizeAndMaximizedApply) {
  write_file(R"({"main": {"x": 5000, "y": 4000, "width": 800, "height": 600, "maximized": true}})");
  auto state = plugin();
  FakeWindow main("main");
  state.window_created(main, monitors);
  // At 5000,4000 no corner of an 800x600 window reaches the 1920x1080 monitor, so the window stays
  // at 0,0 while the size and maximized state still apply.
  EXPECT_FALSE(main.moved);
  EXPECT_EQ(main.now, (WindowGeometry{{0, 0}, 800, 600, true}));
}

TEST_F(WindowStatePluginTest, MaximizedWindowKeepsItsPreviousPlace) {
  auto state = plugin();
  FakeWindow main("main");
  state.window_created(main, monitors);
  main.now = {{100, 100}, 900, 650, false};
  state.window_changed(main);
  main.now = {{0, 0}, 1920, 1080, true};
  state.window_changed(main);
  state.window_destroyed("main");
  // The save keeps the place and size from before maximizing, 100,100 at 900x650, with maximized
  // set, rather than the 1920x1080 maximized bounds.
  EXPECT_EQ(parse_window_state(file_text()).at("main"), (WindowGeometry{{100, 100}, 900, 650, true}));
}

TEST_F(WindowStatePluginTest, DamagedFileIsIgnoredAndReplaced) {
  write_file("{not json");
  {
    auto state = plugin();
    FakeWindow main("main");
    state.window_created(main, monitors);
    // The damaged file restores nothing, yet destroying the window still writes a fresh file over
    // it.
    EXPECT_EQ(main.now, (WindowGeometry{{0, 0}, 1040, 760, false}));
    state.window_changed(main);
    state.window_destroyed("main");
  }
  EXPECT_EQ(parse_window_state(file_text()).at("main"), (WindowGeometry{{0, 0}, 1040, 760, false}));
}

TEST_F(WindowStatePluginTest, NothingIsWrittenWithoutATrackedWindowOrAFolder) {
  auto state = plugin();
  FakeWindow chat("main-chat");
  state.window_created(chat, monitors);
  state.window_destroyed("main-chat");
  state.exiting({});
  EXPECT_FALSE(std::filesystem::exists(folder / window_state_file_name));

  WindowStatePlugin homeless([] { return std::optional<std::filesystem::path>(); }, track_main_window_only);
  FakeWindow main("main");
  homeless.window_created(main, monitors);
  std::vector<PluginWindow*> open{&main};
  homeless.exiting(open); // nowhere to save: no effect, no crash
  EXPECT_EQ(main.now, (WindowGeometry{{0, 0}, 1040, 760, false}));
}

TEST_F(WindowStatePluginTest, AFailedSaveLeavesTheProgramRunning) {
  // The folder's place is taken by a file, so the state cannot be written.
  std::filesystem::create_directories(folder.parent_path());
  std::ofstream(folder) << "in the way";
  auto state = plugin();
  FakeWindow main("main");
  state.window_created(main, monitors);
  state.window_destroyed("main");
  // No exception escaped, and the file in the way is left as it was.
  EXPECT_TRUE(std::filesystem::is_regular_file(folder));
  std::filesystem::remove(folder);
}

TEST_F(WindowStatePluginTest, AFullDiskKeepsTheSavedFile) {
  const std::string good = R"({"main":{"height":650,"maximized":false,"width":900,"x":300,"y":200}})";
  write_file(good);
  // Every write of the new text fails as on a full disk.
  std::filesystem::create_symlink("/dev/full", folder / (std::string(window_state_file_name) + ".partial"));
  {
    auto state = plugin();
    FakeWindow main("main");
    state.window_created(main, monitors);
    main.now = {{10, 20}, 700, 500, false};
    state.window_changed(main);
    std::vector<PluginWindow*> open{&main};
    state.exiting(open);
  }
  // The saved file is still a regular file, not the symlink, and keeps its earlier text, since
  // every write to /dev/full fails.
  EXPECT_TRUE(
      std::filesystem::is_regular_file(std::filesystem::symlink_status(folder / window_state_file_name)));
  EXPECT_EQ(file_text(), good);
}

} // namespace
} // namespace quorath
