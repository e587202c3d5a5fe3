// The keychain on Linux: the freedesktop Secret Service (gnome-keyring, KWallet) through
// libsecret's synchronous calls. Items carry the attributes "service" and "account".
#include "platform/keychain/keychain.hpp"
#include "platform/files/file_io.hpp"

#include <libsecret/secret.h>

#include <memory>

namespace quorath {

namespace {

// Built once on first use and returned by address. Items match on the two string attributes, the
// null-named entry ends the attribute list, and the remaining zeros and nulls fill the struct's
// reserved members.
const SecretSchema* password_schema() {
  static const SecretSchema schema = {
      "com.quorath.client.Password",
      SECRET_SCHEMA_NONE,
      {
          {"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
          {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
          {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
      },
      0,
      nullptr,
      nullptr,
      nullptr,
      nullptr,
      nullptr,
      nullptr,
      nullptr,
  };
  return &schema;
}

struct GErrorFree {
  void operator()(GError* error) const { g_error_free(error); }
};
using ErrorPtr = std::unique_ptr<GError, GErrorFree>;

struct SecretValueUnref {
  void operator()(SecretValue* value) const { secret_value_unref(value); }
};
using SecretValuePtr = std::unique_ptr<SecretValue, SecretValueUnref>;

// Takes ownership of the GError and frees it. A null error still gives PlatformFailure with
// "unknown error"; a locked collection or a cancelled request maps to NoAccess.
KeychainError from_gerror(GError* raw) {
  ErrorPtr error(raw);
  std::string detail = error && error->message ? error->message : "unknown error";
  if (error && error->domain == SECRET_ERROR && error->code == SECRET_ERROR_IS_LOCKED)
    return {KeychainErrorKind::NoAccess, detail};
  if (error && error->domain == G_IO_ERROR && error->code == G_IO_ERROR_CANCELLED)
    return {KeychainErrorKind::NoAccess, detail};
  return {KeychainErrorKind::PlatformFailure, detail};
}

KeychainResult<void> store(const KeychainItem& item, std::string_view bytes) {
  // The explicit length lets embedded NUL bytes and non-UTF-8 data through, which set_secret_bytes
  // depends on.
  SecretValuePtr value(secret_value_new(bytes.data(), static_cast<gssize>(bytes.size()), "text/plain"));
  // The label the keychain displays, e.g. service "mail" and account "user" give "mail password
  // for user".
  std::string label = item.service() + " password for " + item.account();
  GError* error = nullptr;
  // Stores into the default collection; the name and value pairs after the error pointer are the
  // item's attributes, and the trailing nullptr ends that list.
  gboolean stored = secret_password_store_binary_sync(
      password_schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), value.get(), nullptr, &error, "service",
      item.service().c_str(), "account", item.account().c_str(), nullptr);
  // Either a false result or a set error counts as failure; from_gerror copes with a null error.
  if (!stored || error) return std::unexpected(from_gerror(error));
  return {};
}

} // namespace

KeychainResult<void> KeychainItem::set_password(std::string_view password) const {
  return store(*this, password);
}

KeychainResult<void> KeychainItem::set_secret_bytes(std::string_view bytes) const {
  return store(*this, bytes);
}

KeychainResult<std::string> KeychainItem::get_password() const {
  GError* error = nullptr;
  // Searches by attributes alone; when no item matches, the result is null with no error set,
  // which the NoEntry check below handles.
  SecretValuePtr value(secret_password_lookup_binary_sync(password_schema(), nullptr, &error, "service",
                                                          m_service.c_str(), "account", m_account.c_str(),
                                                          nullptr));
  if (error) return std::unexpected(from_gerror(error));
  if (!value) return std::unexpected(KeychainError{KeychainErrorKind::NoEntry, {}});
  gsize length = 0;
  const gchar* data = secret_value_get(value.get(), &length);
  // Copies by length, since the secret need not end in a NUL byte.
  std::string secret(data, length);
  // Checked only after retrieval, so bytes stored with set_secret_bytes come back as BadEncoding
  // instead of text.
  if (!is_valid_utf8(secret)) return std::unexpected(KeychainError{KeychainErrorKind::BadEncoding, {}});
  return secret;
}

KeychainResult<void> KeychainItem::delete_password() const {
  GError* error = nullptr;
  // Returns false without setting an error when no item matched, which becomes NoEntry.
  gboolean removed = secret_password_clear_sync(password_schema(), nullptr, &error, "service",
                                                m_service.c_str(), "account", m_account.c_str(), nullptr);
  if (error) return std::unexpected(from_gerror(error));
  if (!removed) return std::unexpected(KeychainError{KeychainErrorKind::NoEntry, {}});
  return {};
}

} // namespace quorath
