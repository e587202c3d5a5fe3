/*
 * The platform-neutral part of the keychain: it turns each error kind into the text the page
 * shows, and it checks service and account before an item exists. An item that create builds has
 * already passed the empty and length checks, so backends only receive attributes of 1 to 1024
 * characters.
 */
#include "platform/keychain/keychain.hpp"

namespace quorath {

namespace {

// Long attributes are refused before any platform call, so no backend sees them.
constexpr std::size_t max_attribute_length = 1024;

} // namespace

// For TooLong the detail holds just the attribute name, so service gives "Attribute 'service' is
// longer than platform limit of 1024 chars"; for Invalid the detail already carries the reason, as
// in "service: cannot be empty".
std::string keychain_error_text(const KeychainError& error) {
  switch (error.kind) {
    case KeychainErrorKind::PlatformFailure:
      return "Platform secure storage failure: " + error.detail;
    case KeychainErrorKind::NoAccess:
      return "Couldn't access platform secure storage: " + error.detail;
    case KeychainErrorKind::NoEntry:
      return "No matching entry found in secure storage";
    case KeychainErrorKind::BadEncoding:
      return "Data is not UTF-8 encoded";
    case KeychainErrorKind::TooLong:
      return "Attribute '" + error.detail + "' is longer than platform limit of " +
             std::to_string(max_attribute_length) + " chars";
    case KeychainErrorKind::Invalid:
      return "Attribute " + error.detail + " is invalid";
    case KeychainErrorKind::Ambiguous:
      return "Entry is matched by multiple credentials";
  }
  // Reached only for a kind value outside the enumerators.
  return "Unknown secure storage error";
}

KeychainResult<KeychainItem> KeychainItem::create(std::string_view service, std::string_view account) {
  // Emptiness is checked before length and service before account, so a call with both attributes
  // empty reports only the service.
  if (service.empty())
    return std::unexpected(KeychainError{KeychainErrorKind::Invalid, "service: cannot be empty"});
  if (account.empty())
    return std::unexpected(KeychainError{KeychainErrorKind::Invalid, "account: cannot be empty"});
  if (service.size() > max_attribute_length)
    return std::unexpected(KeychainError{KeychainErrorKind::TooLong, "service"});
  if (account.size() > max_attribute_length)
    return std::unexpected(KeychainError{KeychainErrorKind::TooLong, "account"});
  return KeychainItem(std::string(service), std::string(account));
}

} // namespace quorath
