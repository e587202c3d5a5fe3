#pragma once
// Where the updater looks for a signed update, and the key that must have signed it. Both are
// settings: their defaults come from the build options QUORATH_UPDATE_ENDPOINT and
// QUORATH_UPDATE_PUBKEY, and the environment variables of the same names override them.
#include <string>
#include <vector>

#include "base/json_value.hpp"

namespace quorath {

struct UpdaterSettings {
  std::vector<std::string> endpoints;
  // Base64 of a signature tool's public-key file holding an Ed25519 key (152 characters).
  std::string pubkey;
  std::string windows_install_mode = "passive";

  // {"endpoints":[...],"pubkey":"...","windows":{"installMode":"passive"}}
  [[nodiscard]] JsonValue to_json() const;
};

// The compiled-in defaults, with the environment's overrides applied.
[[nodiscard]] UpdaterSettings updater_settings();

} // namespace quorath
