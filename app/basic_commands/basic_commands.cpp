/*
 * Fixed answers for the small page commands; the platform name is chosen at compile time, and
 * every non-Apple build reports "linux".
 */
#include "app/basic_commands/basic_commands.hpp"

namespace quorath {

std::string_view platform_name() {
#if defined(__APPLE__)
  return "macos";
#else
  return "linux";
#endif
}

CommandAnswer platform_command() {
  return CommandAnswer::json(std::string(platform_name()));
}

CommandAnswer is_dev_build_command() {
  return CommandAnswer::json(false);
}

CommandAnswer set_translucent_command(const ShellWindow&, bool) {
  return CommandAnswer::null();
}

} // namespace quorath
