/*
 * Builds the fixed configuration; page_origin stays default-constructed, and the plugin settings
 * nest the updater's JSON under a single "updater" key.
 */
#include "app/config/program_config.hpp"

#include "base/client_version.hpp"

namespace quorath {

JsonValue ProgramConfig::plugin_settings() const {
  return JsonValue{{"updater", updater.to_json()}};
}

ProgramConfig program_config() {
  ProgramConfig config;
  config.product_name = "Quorath Client";
  config.version = std::string(client_version);
  config.identifier = "com.quorath.client";
  config.windows = {main_window_spec()};
  config.content_policy = content_policy();
  config.updater = updater_settings();
  return config;
}

} // namespace quorath
