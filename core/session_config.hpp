#pragma once
// The per-connection settings the page sends with `connect` and `reconfigure`, and the stored
// login used for automatic login. Reading them from JSON belongs to the connection layer.
#include <optional>
#include <string>
#include <string_view>

namespace quorath {

// The character set of the game stream, both ways.
enum class Charset : unsigned char {
  Cp1252, // "cp1252": windows-1252 both ways
  Utf8,   // "utf8": UTF-8 both ways
  Auto,   // "auto": chosen once from the first non-ASCII sequence received
};

// The name the page uses for a character set.
constexpr std::string_view charset_name(Charset charset) {
  switch (charset) {
    case Charset::Cp1252:
      return "cp1252";
    case Charset::Utf8:
      return "utf8";
    case Charset::Auto:
      return "auto";
  }
  return "cp1252";
}

// The prompt pattern used when the page gives none: a line ending in "senha" or "password",
// a colon and optional white space.
inline constexpr std::string_view default_password_prompt = R"((?i)(senha|password)\s*:\s*$)";

struct SessionConfig {
  Charset charset = Charset::Cp1252;
  bool allow_mccp = true;
  bool allow_gmcp = true;
  // A regular expression; none (or one that does not compile) turns prompt detection off.
  std::optional<std::string> password_prompt = std::string(default_password_prompt);
  bool local_echo = true;
  bool comm_in_main = true;

  bool operator==(const SessionConfig&) const = default;
};

// What automatic login types: the login name and, when the world has one stored, its password.
struct LoginCredentials {
  std::string name;
  std::optional<std::string> password;

  bool operator==(const LoginCredentials&) const = default;
};

} // namespace quorath
