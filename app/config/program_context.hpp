#pragma once
// Everything compiled into the program that the window shell needs, assembled once per process.
#include <array>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>

#include "app/assets/asset_table.hpp"
#include "app/config/access_policy.hpp"
#include "app/config/program_config.hpp"

namespace quorath {

// 32 x 32 pixels, 8-bit red, green, blue and alpha, rows from the top.
struct WindowIcon {
  static constexpr std::uint32_t width = 32;
  static constexpr std::uint32_t height = 32;
  std::array<std::uint8_t, width * height * 4> rgba{};
};

struct ProgramContext {
  ProgramConfig config;
  ProductInfo product;
  WindowIcon default_window_icon;
  AccessPolicy access;
  AssetTable assets;
};

// Assembles the context around the given asset table and the command table's names (which the
// access policy lets page code call). Fails only if the built-in version text is not a semantic
// version (it always is); the start-up then reports it and exits with 101.
[[nodiscard]] std::expected<ProgramContext, std::string> build_program_context(
    AssetTable assets, std::span<const std::string_view> commands);

// The program's default window icon.
[[nodiscard]] WindowIcon default_window_icon();

} // namespace quorath
