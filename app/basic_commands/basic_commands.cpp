#include "app/basic_commands/basic_commands.hpp"

#include "platform/bridge/argument_reader.hpp"

namespace quorath {

std::string_view platform_name() {
#if defined(__APPLE__)
  return "macos";
#else
  return "linux";
#endif
}

CommandAnswer answer_platform(const CommandCall&) {
  return CommandAnswer::json(std::string(platform_name()));
}

CommandAnswer answer_false(const CommandCall&) {
  return CommandAnswer::json(false);
}

CommandAnswer answer_set_translucent(const CommandCall& call) {
  ArgumentReader args(call);
  if (auto window = args.calling_window(); !window) return CommandAnswer::error(window.error());
  if (auto enabled = args.boolean("enabled"); !enabled) return CommandAnswer::error(enabled.error());
  return CommandAnswer::null();
}

} // namespace quorath
