/*
 * Pins the program's fixed settings: the main window, the content security policy and its
 * script-source variant, the page origin, product and plugin settings, and the updater's defaults
 * and environment overrides. The version must agree in three places: the top build file's project
 * line, client_version and program_config().version. The last two tests pin
 * parse_semantic_version, both the parts it returns and the reason each refusal begins with.
 */
#include "app/config/program_config.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <regex>
#include <sodium.h>
#include <sstream>

#include "app/config/semantic_version.hpp"
#include "base/client_version.hpp"

namespace quorath {
namespace {

TEST(MainWindowSpec, IsTheMainWindowAt1040By760) {
  const auto spec = main_window_spec();
  EXPECT_EQ(spec.label, "main");
  EXPECT_EQ(spec.page, "index.html");
  EXPECT_EQ(spec.title, "Quorath Client");
  EXPECT_TRUE(spec.create_at_start);
  EXPECT_EQ(spec.size.width, 1040.0);
  EXPECT_EQ(spec.size.height, 760.0);
  ASSERT_TRUE(spec.min_size.has_value());
  EXPECT_EQ(spec.min_size->width, 480.0);
  EXPECT_EQ(spec.min_size->height, 320.0);
  EXPECT_FALSE(spec.max_size.has_value());
  EXPECT_FALSE(spec.position.has_value());
  EXPECT_FALSE(spec.parent.has_value());
  // A zero total is taken to mean all four channels are zero, alpha included. This holds only
  // because colour channels cannot be negative.
  const auto bg = spec.background_color;
  EXPECT_EQ(bg.red + bg.green + bg.blue + bg.alpha, 0) << "the background is fully transparent";
}

// Each tuple holds the flag's name, its value and the expected value, so a failure names the flag.
// transparent is true here, in line with the transparent background above.
TEST(MainWindowSpec, Flags) {
  const auto spec = main_window_spec();
  const std::vector<std::tuple<const char*, bool, bool>> flags{
      {"centered", spec.centered, false},
      {"resizable", spec.resizable, true},
      {"maximizable", spec.maximizable, true},
      {"minimizable", spec.minimizable, true},
      {"closable", spec.closable, true},
      {"fullscreen", spec.fullscreen, false},
      {"maximized", spec.maximized, false},
      {"visible", spec.visible, true},
      {"focused", spec.focused, true},
      {"focusable", spec.focusable, true},
      {"decorations", spec.decorations, true},
      {"shadow", spec.shadow, true},
      {"transparent", spec.transparent, true},
      {"always_on_top", spec.always_on_top, false},
      {"always_on_bottom", spec.always_on_bottom, false},
      {"visible_on_all_workspaces", spec.visible_on_all_workspaces, false},
      {"content_protected", spec.content_protected, false},
      {"accept_first_mouse", spec.accept_first_mouse, false},
      {"drag_and_drop", spec.drag_and_drop, true},
      {"link_previews", spec.link_previews, true},
      {"form_autofill", spec.form_autofill, true},
      {"scripts_disabled", spec.scripts_disabled, false},
      {"incognito", spec.incognito, false},
      {"zoom_hotkeys", spec.zoom_hotkeys, false},
  };
  for (const auto& [name, value, expected] : flags) EXPECT_EQ(value, expected) << name;
}

TEST(ContentPolicy, EightDirectivesInOrder) {
  const auto policy = content_policy();
  EXPECT_EQ(policy.directives.size(), 8u);
  EXPECT_EQ(policy.text(),
            "default-src 'self'; connect-src 'self'; img-src 'self' data:; "
            "style-src 'self' 'unsafe-inline'; script-src 'self'; object-src 'none'; "
            "base-uri 'none'; form-action 'none'");
}

// Extra sources go only into script-src, after 'self' and in the order given. An empty list gives
// exactly text().
TEST(ContentPolicy, PageScriptSourcesGoIntoScriptSrcOnly) {
  const auto policy = content_policy();
  const std::vector<std::string> hashes{"'sha256-AAAA'", "'sha256-BBBB'"};
  EXPECT_EQ(policy.text_with_script_sources(hashes),
            "default-src 'self'; connect-src 'self'; img-src 'self' data:; "
            "style-src 'self' 'unsafe-inline'; script-src 'self' 'sha256-AAAA' 'sha256-BBBB'; "
            "object-src 'none'; base-uri 'none'; form-action 'none'");
  EXPECT_EQ(policy.text_with_script_sources({}), policy.text());
}

TEST(PageOrigin, PagesLiveUnderTheProgramsScheme) {
  const PageOrigin origin;
  EXPECT_EQ(origin.origin(), "quorath://localhost");
  EXPECT_EQ(origin.url_of("index.html"), "quorath://localhost/index.html");
  EXPECT_EQ(origin.url_of("/chat.html"), "quorath://localhost/chat.html");
}

// The version as it is raised for a release: the project line of the top CMakeLists.txt.
std::string project_version() {
  // If the file cannot be read, the search fails and the empty string comes back. The caller's
  // ASSERT_FALSE turns that into a test failure.
  std::ifstream file(QUORATH_TOP_CMAKELISTS);
  std::stringstream text;
  text << file.rdbuf();
  std::smatch found;
  const std::string content = text.str();
  // The capture accepts letters, digits, dots, plus and minus after "VERSION ", so a pre-release
  // or build suffix is kept. Only the first match counts.
  if (!std::regex_search(content, found, std::regex(R"(project\(quorath_client VERSION ([0-9A-Za-z.+-]+))")))
    return "";
  return found[1];
}

TEST(ProgramConfig, TheVersionIsTheProjectsOwn) {
  const std::string version = project_version();
  ASSERT_FALSE(version.empty());
  EXPECT_EQ(client_version, version);
  EXPECT_EQ(program_config().version, version);
}

TEST(ProgramConfig, ProductAndPluginSettings) {
  const auto config = program_config();
  EXPECT_EQ(config.product_name, "Quorath Client");
  EXPECT_EQ(config.version, client_version);
  EXPECT_EQ(config.identifier, "com.quorath.client");
  ASSERT_EQ(config.windows.size(), 1u);
  EXPECT_EQ(config.windows[0].label, "main");
  EXPECT_EQ(config.content_policy.text(), content_policy().text());
  // The plugin settings hold exactly one key, and the updater's windows entry sets installMode to
  // passive.
  const auto plugins = config.plugin_settings();
  ASSERT_TRUE(plugins.contains("updater"));
  EXPECT_EQ(plugins.size(), 1u);
  EXPECT_EQ(plugins["updater"]["windows"], JsonValue({{"installMode", "passive"}}));
}

// The public key setting is the base64 of a signature tool's key file: a comment line and the
// base64 of "Ed", an 8-byte key id and the 32-byte Ed25519 key.
TEST(UpdaterSettings, DefaultsAreAnHttpsEndpointAndAnEd25519KeyFile) {
  ::unsetenv("QUORATH_UPDATE_ENDPOINT");
  ::unsetenv("QUORATH_UPDATE_PUBKEY");
  const auto settings = updater_settings();
  ASSERT_EQ(settings.endpoints.size(), 1u);
  EXPECT_TRUE(settings.endpoints[0].starts_with("https://")) << settings.endpoints[0];
  EXPECT_TRUE(settings.endpoints[0].ends_with("/client/latest-linux.json")) << settings.endpoints[0];
  ASSERT_EQ(settings.pubkey.size(), 152u);

  ASSERT_GE(sodium_init(), 0);
  // A decoding is never longer than its base64 text, so a buffer of the text's size is enough.
  // file_size then trims it to the real length.
  std::string file(settings.pubkey.size(), '\0');
  std::size_t file_size = 0;
  ASSERT_EQ(
      sodium_base642bin(reinterpret_cast<unsigned char*>(file.data()), file.size(), settings.pubkey.data(),
                        settings.pubkey.size(), nullptr, &file_size, nullptr, sodium_base64_VARIANT_ORIGINAL),
      0);
  file.resize(file_size);
  const auto newline = file.find('\n');
  ASSERT_NE(newline, std::string::npos);
  EXPECT_TRUE(file.starts_with("untrusted comment: "));
  // The key line starts just after the first newline. Taking size - newline - 2 characters also
  // drops the file's last character, its trailing newline, so only base64 is decoded.
  const auto key_line = file.substr(newline + 1, file.size() - newline - 2);
  // 64 bytes leaves room for the expected 42 = 2 ("Ed") + 8 (key id) + 32 (Ed25519 key).
  unsigned char key[64];
  std::size_t key_size = 0;
  ASSERT_EQ(sodium_base642bin(key, sizeof key, key_line.data(), key_line.size(), nullptr, &key_size, nullptr,
                              sodium_base64_VARIANT_ORIGINAL),
            0);
  EXPECT_EQ(key_size, 42u);
  EXPECT_EQ(key[0], 'E');
  EXPECT_EQ(key[1], 'd');
}

// An https endpoint and a non-empty key are taken as given. An http, file or empty endpoint falls
// back to the default, as does an empty key.
TEST(UpdaterSettings, EnvironmentOverridesAndItsLimits) {
  struct Case {
    const char* endpoint;
    const char* pubkey;
    bool endpoint_taken;
    bool pubkey_taken;
  };
  // Defaults are read once with both variables unset, so every row compares against the same
  // baseline. Unsetting them again at the end keeps these values from leaking into later tests in
  // the process.
  const auto defaults = [] {
    ::unsetenv("QUORATH_UPDATE_ENDPOINT");
    ::unsetenv("QUORATH_UPDATE_PUBKEY");
    return updater_settings();
  }();
  const std::vector<Case> cases{
      {"https://127.0.0.1:8443/client/latest-mac.json", "a2V5", true, true},
      {"http://updates.example/client/latest-mac.json", nullptr, false, false},
      {"file:///tmp/latest-mac.json", nullptr, false, false},
      {"", "", false, false},
  };
  for (const auto& c : cases) {
    ::setenv("QUORATH_UPDATE_ENDPOINT", c.endpoint, 1);
    // An unset key is removed explicitly so that an earlier row's value cannot carry over.
    if (c.pubkey)
      ::setenv("QUORATH_UPDATE_PUBKEY", c.pubkey, 1);
    else
      ::unsetenv("QUORATH_UPDATE_PUBKEY");
    const auto settings = updater_settings();
    EXPECT_EQ(settings.endpoints.at(0), c.endpoint_taken ? c.endpoint : defaults.endpoints.at(0))
        << c.endpoint;
    EXPECT_EQ(settings.pubkey, c.pubkey_taken ? c.pubkey : defaults.pubkey) << c.endpoint;
  }
  ::unsetenv("QUORATH_UPDATE_ENDPOINT");
  ::unsetenv("QUORATH_UPDATE_PUBKEY");
  EXPECT_EQ(updater_settings().to_json(), JsonValue({{"endpoints", defaults.endpoints},
                                                     {"pubkey", defaults.pubkey},
                                                     {"windows", {{"installMode", "passive"}}}}));
}

// The fields are major, minor, patch, pre-release and build metadata. '-' starts the pre-release
// and '+' the build metadata, which may follow a pre-release.
TEST(SemanticVersion, Reads) {
  struct Case {
    std::string_view text;
    SemanticVersion expected;
  };
  const std::vector<Case> cases{
      {"0.1.12", {0, 1, 12, "", ""}},
      {"10.20.30", {10, 20, 30, "", ""}},
      {"1.0.0-beta.2", {1, 0, 0, "beta.2", ""}},
      {"1.0.0+build.7", {1, 0, 0, "", "build.7"}},
      {"1.0.0-rc.1+sha.5114f85", {1, 0, 0, "rc.1", "sha.5114f85"}},
  };
  for (const auto& c : cases) {
    const auto version = parse_semantic_version(c.text);
    ASSERT_TRUE(version.has_value()) << c.text << ": " << version.error();
    EXPECT_EQ(*version, c.expected) << c.text;
  }
}

TEST(SemanticVersion, RefusesWithAReason) {
  const std::vector<std::pair<std::string_view, std::string_view>> cases{
      {"", "expected MAJOR.MINOR.PATCH"},
      {"1.2", "expected MAJOR.MINOR.PATCH"},
      {"1.2.3.4", "patch version is not a number"},
      {"01.2.3", "major version has a leading zero"},
      {"1..3", "empty minor version"},
      {"1.2.", "empty patch version"},
      {"a.2.3", "major version is not a number"},
      {"1.x.3", "minor version is not a number"},
      {"1.2.3-", "empty pre-release"},
      {"1.2.3+", "empty build metadata"},
      {"99999999999999999999.0.0", "major version is not a number"},
  };
  for (const auto& [text, reason] : cases) {
    const auto version = parse_semantic_version(text);
    ASSERT_FALSE(version.has_value()) << text;
    EXPECT_TRUE(version.error().starts_with(reason)) << text << ": " << version.error();
  }
}

} // namespace
} // namespace quorath
