#pragma once
// World passwords in the platform keychain: one generic password per world, service
// "Quorath Client", account = the world id exactly as the page sends it. Passwords never appear
// in logs, errors or files. The keychain can take long (the keyring may ask the user to unlock
// it), so every call of it runs on one lane of the blocking pool, in the order it was asked for,
// and never on the thread that delivers page calls.
#include <optional>
#include <string>
#include <string_view>

#include "platform/bridge/command_answer.hpp"
#include "platform/runtime/reply_slot.hpp"
#include "platform/runtime/serial_lane.hpp"

namespace quorath {

inline constexpr std::string_view world_password_service = "Quorath Client";

// The lane of every keychain call of the program.
SerialLane& keychain_lane();

// The stored password of a world, or none on any failure (no entry, no access, not UTF-8, an
// empty world id). Blocks while the keychain answers.
std::optional<std::string> stored_world_password(std::string_view world_id);

// Queues a read of the world's stored password behind every keychain call asked for before it;
// the receiver gets what stored_world_password gives. Used by `connect` and `reconfigure` for
// automatic login.
[[nodiscard]] ReplyReceiver<std::optional<std::string>> stored_world_password_later(std::string world_id);

// `set_world_password`, run on the keychain's lane: stores the password, or removes it when none
// or empty is given; null or the keychain's text. A world id holding a NUL byte is refused.
CommandAnswer set_world_password_command(const std::string& world_id,
                                         const std::optional<std::string>& password);
// `has_world_password`, run on the keychain's lane: true or false.
CommandAnswer has_world_password_command(const std::string& world_id);

} // namespace quorath
