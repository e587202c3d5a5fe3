#pragma once
// The two plugins that only carry a setting: native message dialogs for alert and confirm, and
// the updater's settings for the update commands.
#include "app/config/updater_settings.hpp"
#include "platform/gtk/shell_plugin.hpp"

namespace quorath {

class NativeDialogPlugin final : public ShellPlugin {
 public:
  ScriptDialogs script_dialogs() const override { return ScriptDialogs::NativeMessageDialogs; }
};

// Page code has no access to the updater; native code reads its settings from here.
class UpdaterPlugin final : public ShellPlugin {
 public:
  explicit UpdaterPlugin(UpdaterSettings settings) : m_settings(std::move(settings)) {}
  const UpdaterSettings& settings() const { return m_settings; }

 private:
  UpdaterSettings m_settings;
};

} // namespace quorath
