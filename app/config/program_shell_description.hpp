#pragma once
// The window shell's view of the program: what it needs of the ProgramContext, in the shell's
// own terms.
#include <memory>

#include "app/config/program_context.hpp"
#include "platform/bridge/shell_description.hpp"

namespace quorath {

// The product, the page origin, the embedded assets (each page with its content-security policy)
// and the access policy. The description keeps `program` alive.
[[nodiscard]] ShellDescription describe_program(std::shared_ptr<const ProgramContext> program);

} // namespace quorath
