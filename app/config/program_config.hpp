#pragma once
// The configuration compiled into the program.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/config/content_policy.hpp"
#include "app/config/updater_settings.hpp"
#include "app/config/window_spec.hpp"
#include "platform/bridge/page_origin.hpp"

namespace quorath {

struct SemanticVersion {
  std::uint64_t major = 0;
  std::uint64_t minor = 0;
  std::uint64_t patch = 0;
  std::string pre_release; // after '-', empty when none
  std::string build;       // after '+', empty when none

  friend bool operator==(const SemanticVersion&, const SemanticVersion&) = default;
};

struct ProgramConfig {
  std::string product_name;
  std::string version;
  std::string identifier; // reverse-domain; names the per-user application data folder
  std::vector<MainWindowSpec> windows;
  ContentPolicy content_policy;
  PageOrigin page_origin;
  UpdaterSettings updater;

  // The plugin settings as the shell keeps them: {"updater": {...}}.
  [[nodiscard]] JsonValue plugin_settings() const;
};

struct ProductInfo {
  std::string name;
  std::string version_text;
  SemanticVersion version;
  std::string package_name;
};

// "Quorath Client", the client's version, "com.quorath.client", the `main` window, the page policy.
[[nodiscard]] ProgramConfig program_config();

} // namespace quorath
