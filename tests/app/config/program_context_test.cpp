/*
 * Checks that build_program_context joins an asset table and the command names into one context.
 * The context holds product details, configuration, access policy and assets. The built-in window
 * icon is checked for transparent corners, an opaque middle and a light ring around a dark hole.
 */
#include "app/config/program_context.hpp"

#include <gtest/gtest.h>

#include <array>

#include "app/config/semantic_version.hpp"
#include "app/dispatch/command_table.hpp"
#include "base/client_version.hpp"

namespace quorath {
namespace {

constexpr std::array<std::uint8_t, 1> kEmptyStream{0x06};
constexpr std::array kFiles{EmbeddedAsset{"/index.html", "text/html", kEmptyStream}};
constexpr std::array<std::string_view, 1> kShellHashes{"'sha256-shell'"};

TEST(ProgramContext, AssemblesConfigurationProductPolicyAndAssets) {
  const auto context = build_program_context(AssetTable(kFiles, {}, kShellHashes), command_names());
  ASSERT_TRUE(context.has_value()) << context.error();
  EXPECT_EQ(context->product.name, "Quorath Client");
  EXPECT_EQ(context->product.version_text, client_version);
  EXPECT_EQ(context->product.version, parse_semantic_version(client_version).value());
  EXPECT_EQ(context->product.package_name, "quorath-client");
  EXPECT_EQ(context->config.windows.at(0).size.width, 1040.0);
  EXPECT_EQ(context->config.content_policy.shell_script_hashes, std::vector<std::string>{"'sha256-shell'"});
  EXPECT_TRUE(context->access.allows_command("connect"));
  // The table is taken over as it is.
  ASSERT_EQ(context->assets.list().size(), 1u);
  // Equal data pointers show the context keeps kFiles' storage rather than a copy, so kFiles must
  // outlive it.
  EXPECT_EQ(context->assets.list().data(), kFiles.data());
  EXPECT_EQ(context->assets.get("/index.html"), std::vector<std::uint8_t>{});
}

TEST(ProgramContext, DefaultIconIsADarkRoundedSquareWithALightLetter) {
  const auto icon = default_window_icon();
  // 4096 bytes are 32 × 32 pixels at 4 bytes each. pixel(x, y) reads row-major at (y * 32 + x) *
  // 4, so (7, 15) starts at byte 1948.
  ASSERT_EQ(icon.rgba.size(), 4096u);
  const auto pixel = [&](std::uint32_t x, std::uint32_t y) {
    const auto* p = &icon.rgba[(y * 32 + x) * 4];
    return std::array<std::uint8_t, 4>{p[0], p[1], p[2], p[3]};
  };
  // The rounded corners stay transparent, the middle of the square is opaque.
  EXPECT_EQ(pixel(0, 0)[3], 0);
  EXPECT_EQ(pixel(31, 31)[3], 0);
  EXPECT_EQ(pixel(16, 2)[3], 255);
  // The ring of the letter is light, its hole dark.
  EXPECT_GT(pixel(7, 15)[1], 150);
  EXPECT_LT(pixel(15, 15)[1], 60);
}

} // namespace
} // namespace quorath
