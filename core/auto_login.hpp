#pragma once
// Automatic login's own state: the stored name and password, which of them went out, and whether
// a login line waits for the current line to stand quiet. Where and when a line is sent is the
// session's input side (session_input.hpp).
#include <optional>
#include <string>

#include "core/session_config.hpp"

namespace quorath {

enum class LoginLine : unsigned char { None, Name, Password };

class AutoLogin {
 public:
  const std::optional<LoginCredentials>& login() const { return m_login; }
  bool name_sent() const { return m_name_sent; }
  bool password_sent() const { return m_password_sent; }
  // A login line is due at the current line, which has not yet shown itself a prompt: it goes
  // once the line has stood quiet. `wait_saw_text` is the prompt flag it waits with.
  bool waits_for_quiet() const { return m_waits_for_quiet; }
  bool wait_saw_text() const { return m_wait_saw_text; }

  // Replaces the login and forgets that anything of it was sent.
  void set_login(LoginCredentials login);
  // Replaces (or removes) the login; what was sent stays sent, so a name is not typed twice.
  void replace_login(std::optional<LoginCredentials> login);

  // The line the state calls for: the name once the server showed text (`prompt`), then the
  // password at a later prompt while input is masked.
  LoginLine due_line(bool prompt, bool input_masked) const;
  // Marks the line sent and gives its text.
  std::string take_line(LoginLine line);

  void wait_for_quiet(bool saw_text);
  void stop_waiting();

 private:
  std::optional<LoginCredentials> m_login;
  bool m_name_sent = false;
  bool m_password_sent = false;
  bool m_waits_for_quiet = false;
  bool m_wait_saw_text = false;
};

} // namespace quorath
