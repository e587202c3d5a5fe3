#include "app/passwords/world_passwords.hpp"

#include "platform/keychain/keychain.hpp"

namespace quorath {

namespace {

// Made afresh for every operation: nothing about a world is cached between calls.
KeychainResult<KeychainItem> world_password_entry(std::string_view world_id) {
  // The keychain's attributes end at a NUL byte: "arena" and "arena\0zzz" would share one item.
  if (world_id.find('\0') != std::string_view::npos)
    return std::unexpected(KeychainError{KeychainErrorKind::Invalid, "account: cannot hold a NUL byte"});
  return KeychainItem::create(world_password_service, world_id);
}

} // namespace

SerialLane& keychain_lane() {
  // Never destroyed: a keychain call may still run while the process exits.
  static SerialLane* lane = new SerialLane();
  return *lane;
}

std::optional<std::string> stored_world_password(std::string_view world_id) {
  auto entry = world_password_entry(world_id);
  if (!entry) return std::nullopt;
  auto password = entry->get_password();
  if (!password) return std::nullopt;
  return std::move(*password);
}

ReplyReceiver<std::optional<std::string>> stored_world_password_later(std::string world_id) {
  auto [sender, receiver] = make_reply_slot<std::optional<std::string>>();
  keychain_lane().post([world_id = std::move(world_id), sender = std::move(sender)]() mutable {
    std::move(sender).send(stored_world_password(world_id));
  });
  return std::move(receiver);
}

CommandAnswer set_world_password_command(const std::string& world_id,
                                         const std::optional<std::string>& password) {
  auto entry = world_password_entry(world_id);
  if (!entry) return CommandAnswer::error(keychain_error_text(entry.error()));
  if (password && !password->empty()) {
    if (auto stored = entry->set_password(*password); !stored)
      return CommandAnswer::error(keychain_error_text(stored.error()));
    return CommandAnswer::null();
  }
  // No password, null or an empty one removes what is stored; removing nothing is no error.
  if (auto removed = entry->delete_password(); !removed && removed.error().kind != KeychainErrorKind::NoEntry)
    return CommandAnswer::error(keychain_error_text(removed.error()));
  return CommandAnswer::null();
}

CommandAnswer has_world_password_command(const std::string& world_id) {
  return CommandAnswer::json(stored_world_password(world_id).has_value());
}

} // namespace quorath
