/*
 * Tests the access policy's three checks and the matches_glob helper. The checks are the command
 * list built from the dispatch table's names, the fixed catalogue of shell operations grouped by
 * area, and the address schemes allowed for opening. Each test builds a policy, either from
 * command_names() or default-constructed, and checks the answers case by case. Every lookup is
 * exact and case-sensitive, with no trimming of spaces.
 */
#include "app/config/access_policy.hpp"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "app/dispatch/command_table.hpp"

namespace quorath {
namespace {

// The expected vector fixes both the count and the order. commands() must return names in the
// order command_names() supplies them, so reordering the dispatch table breaks this test even if
// the set of names stays the same.
TEST(AccessPolicy, ListsTheThirtyFourCommandsInTableOrder) {
  const std::vector<std::string_view> expected{
      "connect",         "disconnect",         "send_lines",         "set_allow_gmcp", "set_comm_in_main",
      "reconfigure",     "set_world_password", "has_world_password", "load_settings",  "save_settings",
      "load_triggers",   "save_triggers",      "load_map",           "save_map",       "delete_map",
      "read_sound",      "fonts_dir",          "platform",           "is_dev_build",   "system_beep",
      "set_translucent", "close_chat_window",  "open_chat_window",   "new_window",     "pick_sound",
      "list_import",     "list_export",        "import_pick",        "export_all",     "check_update",
      "install_update",  "rasterize",          "font_metrics",       "font_families"};
  const auto commands = AccessPolicy(command_names()).commands();
  EXPECT_EQ(std::vector<std::string_view>(commands.begin(), commands.end()), expected);
}

// Near-misses probe exact comparison. A differently cased, space-padded, truncated or extended
// name is refused, as are the empty string and a shell operation name.
TEST(AccessPolicy, CommandNamesMatchExactly) {
  const AccessPolicy policy(command_names());
  const std::vector<std::pair<std::string_view, bool>> cases{
      {"connect", true},   {"font_families", true},     {"install_update", true}, {"Connect", false},
      {"connect ", false}, {" connect", false},         {"conn", false},          {"connects", false},
      {"", false},         {"window.set_title", false},
  };
  for (const auto& [name, allowed] : cases) EXPECT_EQ(policy.allows_command(name), allowed) << name;
}

// A default-constructed policy holds no command names, so every command, the empty one included,
// is refused.
TEST(AccessPolicy, AllowsNoCommandWithoutTheTablesNames) {
  const AccessPolicy policy;
  EXPECT_TRUE(policy.commands().empty());
  for (std::string_view name : {"connect", "platform", ""}) EXPECT_FALSE(policy.allows_command(name)) << name;
  // The shell's operations and the address scope do not depend on the commands.
  EXPECT_TRUE(policy.allows_shell_operation("window.set_title"));
  EXPECT_TRUE(policy.allows_open_url("https://example.org/"));
}

// Each operation carries an area, and its name must begin with that area plus a dot. Names must be
// unique across the whole list. The per-area counts add up to 8+4+5+22+12+8+1+4+34+2 = 100, so
// adding an operation means changing both the size check and this map.
TEST(AccessPolicy, ShellOperationsAreTheHundredOfTheirAreas) {
  const auto operations = AccessPolicy::shell_operations();
  ASSERT_EQ(operations.size(), 100u);
  std::map<std::string_view, int> per_area;
  std::set<std::string_view> names;
  for (const auto& op : operations) {
    ++per_area[op.area];
    EXPECT_TRUE(names.insert(op.name).second) << "listed twice: " << op.name;
    EXPECT_TRUE(op.name.starts_with(std::string(op.area) + ".")) << op.name;
  }
  const std::map<std::string_view, int> expected{
      {"app", 8},  {"event", 4},     {"image", 5},   {"menu", 22},   {"tray", 12},
      {"path", 8}, {"resources", 1}, {"webview", 4}, {"window", 34}, {"opener", 2},
  };
  EXPECT_EQ(per_area, expected);
}

// Among window changes only the six listed pass. Reads and toggle_maximize pass as well, while
// creating, closing, hiding, moving, resizing or exiting fail. The dialog, updater and
// window_state areas have no entries in the catalogue counted above, so their operations are
// refused.
TEST(AccessPolicy, OnlyTheSixWindowChangesAndNoDialogsUpdaterOrWindowState) {
  const AccessPolicy policy;
  const std::vector<std::pair<std::string_view, bool>> cases{
      // The six permitted changes.
      {"window.set_always_on_top", true},
      {"window.set_focus", true},
      {"window.set_title", true},
      {"window.start_dragging", true},
      {"window.start_resize_dragging", true},
      {"window.request_user_attention", true},
      // Reading is allowed.
      {"window.inner_size", true},
      {"window.is_maximized", true},
      {"window.toggle_maximize", true},
      {"opener.open_url", true},
      {"opener.reveal_item_in_dir", true},
      {"path.join", true},
      // Creating, closing, hiding, moving or resizing windows and web views is not.
      {"window.create", false},
      {"window.close", false},
      {"window.destroy", false},
      {"window.hide", false},
      {"window.set_size", false},
      {"window.set_position", false},
      {"window.set_decorations", false},
      {"window.set_fullscreen", false},
      {"webview.create", false},
      {"webview.set_size", false},
      {"app.exit", false},
      {"app.hide", false},
      // Plugins that native code drives itself.
      {"dialog.open", false},
      {"dialog.message", false},
      {"updater.check", false},
      {"window_state.save", false},
      {"opener.open_path", false},
      // Names match exactly.
      {"Window.set_title", false},
      {"window.set_title ", false},
      {"set_title", false},
  };
  for (const auto& [name, allowed] : cases) EXPECT_EQ(policy.allows_shell_operation(name), allowed) << name;
}

TEST(AccessPolicy, OpenUrlAcceptsOnlyWebMailAndPhoneAddresses) {
  const AccessPolicy policy;
  const std::vector<std::pair<std::string_view, bool>> cases{
      {"https://quorath.example/forum", true},
      {"http://example.com", true},
      {"mailto:someone@example.com", true},
      {"tel:+351210000000", true},
      {"https://", true},
      {"file:///etc/passwd", false},
      {"ftp://example.com", false},
      {"javascript:alert(1)", false},
      {"HTTPS://example.com", false},
      {" https://example.com", false},
      {"https:/example.com", false},
      {"/usr/bin/xterm", false},
      {"", false},
  };
  for (const auto& [url, allowed] : cases) EXPECT_EQ(policy.allows_open_url(url), allowed) << url;
}

TEST(MatchesGlob, StarMatchesAnyRun) {
  struct Case {
    std::string_view pattern;
    std::string_view text;
    bool matches;
  };
  const std::vector<Case> cases{
      {"*", "", true},
      {"*", "anything", true},
      {"", "", true},
      {"", "a", false},
      {"abc", "abc", true},
      {"abc", "abd", false},
      {"a*", "a", true},
      {"a*b", "ab", true},
      {"a*b", "axxb", true},
      {"a*b", "abc", false},
      {"a*b*c", "axbxc", true},
      {"a*b*c", "abcbc", true},
      {"a*b*c", "acb", false},
      {"**", "x", true},
      {"*a", "bbba", true},
      {"*a", "bbab", false},
      {"https://*", "https:/", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(matches_glob(c.pattern, c.text), c.matches) << c.pattern << " ~ " << c.text;
}

} // namespace
} // namespace quorath
