/*
 * Tracks login progress: set_login clears the sent flags, due_line reads them to choose the next
 * line, and take_line sets them. The quiet-wait pair only sets or clears two flags for the input
 * side.
 */
#include "core/auto_login.hpp"

#include <utility>

namespace quorath {

void AutoLogin::set_login(LoginCredentials login) {
  m_login = std::move(login);
  m_name_sent = false;
  m_password_sent = false;
}

void AutoLogin::replace_login(std::optional<LoginCredentials> login) {
  m_login = std::move(login);
}

LoginLine AutoLogin::due_line(bool prompt, bool input_masked) const {
  if (!m_login) return LoginLine::None;
  if (prompt && !m_name_sent && !m_login->name.empty()) return LoginLine::Name;
  // The password needs the name to have gone first.
  if (m_name_sent && input_masked && !m_password_sent && m_login->password) return LoginLine::Password;
  return LoginLine::None;
}

// Any value other than Name is taken as the password, so pass only a line that due_line returned,
// never None.
std::string AutoLogin::take_line(LoginLine line) {
  if (line == LoginLine::Name) {
    m_name_sent = true;
    return m_login->name;
  }
  m_password_sent = true;
  return *m_login->password;
}

void AutoLogin::wait_for_quiet(bool saw_text) {
  m_waits_for_quiet = true;
  m_wait_saw_text = saw_text;
}

void AutoLogin::stop_waiting() {
  m_waits_for_quiet = false;
  m_wait_saw_text = false;
}

} // namespace quorath
