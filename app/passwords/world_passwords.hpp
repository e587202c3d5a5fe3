#pragma once
// World passwords in the platform keychain: one generic password per world, service
// "Quorath Client", account = the world id exactly as the page sends it. Passwords never appear
// in logs, errors or files.
#include <optional>
#include <string>
#include <string_view>

#include "platform/bridge/command_answer.hpp"

namespace quorath {

inline constexpr std::string_view world_password_service = "Quorath Client";

// The stored password of a world, or none on any failure (no entry, no access, not UTF-8, an
// empty world id). Used by `connect` and `reconfigure` for automatic login.
std::optional<std::string> stored_world_password(std::string_view world_id);

// `set_world_password`: stores the password, or removes it when none or empty is given; null or
// the keychain's text.
CommandAnswer set_world_password_command(const std::string& world_id,
                                         const std::optional<std::string>& password);
// `has_world_password`: true or false.
CommandAnswer has_world_password_command(const std::string& world_id);

} // namespace quorath
