#pragma once
// Generic passwords in the platform keychain, addressed by service and account. Each backend
// (Secret Service on Linux) lives in its own file chosen by CMake.
#include <expected>
#include <string>
#include <string_view>

namespace quorath {

enum class KeychainErrorKind {
  PlatformFailure, // with the system's own description
  NoAccess,        // the keychain is locked, missing or refused the request
  NoEntry,         // no item for this service and account
  BadEncoding,     // the stored secret is not UTF-8
  TooLong,         // an attribute is longer than the keychain takes
  Invalid,         // an attribute is empty or otherwise unusable
  Ambiguous,       // more than one item matches
};

struct KeychainError {
  KeychainErrorKind kind;
  std::string detail; // never holds a secret
};

// The display text of a keychain error, as the page sees it.
std::string keychain_error_text(const KeychainError& error);

template <typename T>
using KeychainResult = std::expected<T, KeychainError>;

class KeychainItem {
 public:
  // Refuses an empty service or account with an Invalid error before the keychain is reached.
  static KeychainResult<KeychainItem> create(std::string_view service, std::string_view account);

  // Adds the item, or replaces the secret of the existing one.
  KeychainResult<void> set_password(std::string_view password) const;
  // The secret as UTF-8 text; NoEntry when nothing is stored, BadEncoding for other bytes.
  KeychainResult<std::string> get_password() const;
  // Stores raw bytes as the secret (tests use it to store bytes that are not UTF-8).
  KeychainResult<void> set_secret_bytes(std::string_view bytes) const;
  // Removes the item; NoEntry when nothing is stored.
  KeychainResult<void> delete_password() const;

  const std::string& service() const { return m_service; }
  const std::string& account() const { return m_account; }

 private:
  KeychainItem(std::string service, std::string account)
      : m_service(std::move(service)), m_account(std::move(account)) {}

  std::string m_service;
  std::string m_account;
};

} // namespace quorath
