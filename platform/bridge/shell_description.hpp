#pragma once
// What a window shell knows of the application it shows, and no more: its name, version and
// identifier, where its pages come from, how to find one of its files, and what page code may
// call. The application fills it in; the shell never sees the application's own types.
#include <cstdint>
#include <expected>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/bridge/page_origin.hpp"

namespace quorath {

// One file of the pages, ready to serve.
struct PageAsset {
  std::vector<std::uint8_t> bytes;
  std::string content_type;
  std::string content_policy; // the Content-Security-Policy header of a page; empty for other files
};

struct ShellDescription {
  std::string product_name;
  std::string product_version;
  std::string identifier; // reverse-domain; names the per-user application data folder
  PageOrigin origin;
  // The file at an absolute path ("/index.html"), or the text that says why there is none.
  std::function<std::expected<PageAsset, std::string>(std::string_view path)> find_asset;
  // Byte-exact checks of the names that page code calls.
  std::function<bool(std::string_view name)> allows_command;
  std::function<bool(std::string_view name)> allows_shell_operation;
};

} // namespace quorath
