#pragma once
// World passwords in the platform keychain: one generic password per world, service
// "Quorath Client", account = the world id exactly as the page sends it. Passwords never appear
// in logs, errors or files.
#include <optional>
#include <string>
#include <string_view>

#include "platform/bridge/command_answer.hpp"
#include "platform/bridge/command_call.hpp"

namespace quorath {

inline constexpr std::string_view world_password_service = "Quorath Client";

// The stored password of a world, or none on any failure (no entry, no access, not UTF-8, an
// empty world id). Used by `connect` and `reconfigure` for automatic login.
std::optional<std::string> stored_world_password(std::string_view world_id);

// `set_world_password`: worldId text, password optional text; null or the keychain's text.
CommandAnswer answer_set_world_password(const CommandCall& call);
// `has_world_password`: worldId text; true or false.
CommandAnswer answer_has_world_password(const CommandCall& call);

} // namespace quorath
