#pragma once
// Opens web, mail and telephone addresses with the desktop's own handlers: the page operation
// "opener.open_url" (only addresses in the access policy's scope) and a page script that sends
// clicks on links meant for a new window there instead of navigating the page.
#include <functional>
#include <string>

#include "app/config/access_policy.hpp"
#include "platform/gtk/shell_plugin.hpp"

namespace quorath {

class LinkOpenerPlugin final : public ShellPlugin {
 public:
  using Launcher = std::function<ShellResult<void>(std::string_view uri)>;

  LinkOpenerPlugin(AccessPolicy access, Launcher launcher);

  std::vector<std::string> page_scripts() const override;
  std::optional<CommandAnswer> page_operation(std::string_view operation, const JsonValue& args,
                                              PluginWindow& window) override;

  // "opener.open_url" itself: the address must be a text in the opener's scope.
  [[nodiscard]] CommandAnswer open_url(const JsonValue& args) const;

 private:
  AccessPolicy m_access;
  Launcher m_launcher;
};

// The page script that turns qualifying link clicks into "opener.open_url" calls.
[[nodiscard]] std::string link_click_script();

} // namespace quorath
