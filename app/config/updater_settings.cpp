#include "app/config/updater_settings.hpp"

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace quorath {
namespace {

// An override is taken only when set and non-empty; the endpoint must stay an HTTPS address,
// since the update is downloaded from it.
std::string setting(const char* variable, std::string fallback, bool https_only) {
  const char* value = std::getenv(variable);
  if (!value || !*value) return fallback;
  if (https_only && !std::string_view(value).starts_with("https://")) {
    std::fprintf(stderr, "%s ignored: not an https:// address\n", variable);
    return fallback;
  }
  return value;
}

} // namespace

JsonValue UpdaterSettings::to_json() const {
  JsonValue json = JsonValue::object();
  json["endpoints"] = endpoints;
  json["pubkey"] = pubkey;
  json["windows"] = JsonValue{{"installMode", windows_install_mode}};
  return json;
}

UpdaterSettings updater_settings() {
  UpdaterSettings settings;
  settings.endpoints = {setting("QUORATH_UPDATE_ENDPOINT", QUORATH_UPDATE_ENDPOINT_DEFAULT, true)};
  settings.pubkey = setting("QUORATH_UPDATE_PUBKEY", QUORATH_UPDATE_PUBKEY_DEFAULT, false);
  return settings;
}

} // namespace quorath
