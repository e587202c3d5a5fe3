#pragma once
// The four small commands: the platform's name, the build kind, the bell and translucency.
#include <string_view>

#include "platform/bridge/command_answer.hpp"
#include "platform/bridge/command_call.hpp"

namespace quorath {

// The name of the platform the program runs on: "linux" or "macos".
std::string_view platform_name();

// `platform`: the platform's name as a JSON string.
CommandAnswer answer_platform(const CommandCall& call);
// `is_dev_build` and `system_beep`: false, and nothing else (no sound is played).
CommandAnswer answer_false(const CommandCall& call);
// `set_translucent`: pulls the calling window and `enabled`, changes nothing, answers null.
CommandAnswer answer_set_translucent(const CommandCall& call);

} // namespace quorath
