/*
 * Implements the test fakes. FakeShell knows windows only as a list of labels. find_window and
 * create_window hand back a ShellWindow tied to the shell through shared_from_this, so the shell
 * must be owned by a shared_ptr, as FakeBridge does. Every other per-window operation fails with a
 * "no window" text. Recorder keeps answers, channel messages, ended channels and unanswered
 * releases under one mutex, and answers wake wait_for_answer. FakeBridge::call builds each
 * CommandCall from its page, a fresh application handle and a reply handle on the recorder.
 */
#include "tests/app/bridge_support/fake_bridge.hpp"

#include <algorithm>
#include <chrono>

namespace quorath {

void PrintTo(const CommandAnswer& answer, std::ostream* out) {
  // The name is picked by answer.kind's numeric value, so this array must follow that
  // enumeration's order.
  static constexpr const char* kinds[] = {"json", "bytes", "error", "none"};
  *out << kinds[static_cast<int>(answer.kind)] << " `" << answer.text << "`";
  if (!answer.bytes.empty()) *out << " (" << answer.bytes.size() << " bytes)";
}

} // namespace quorath

namespace quorath::testing {

namespace {

std::string no_window(std::string_view label) {
  return "fake shell: no window " + std::string(label);
}

} // namespace

std::optional<ShellWindow> FakeShell::find_window(std::string_view label) {
  // Labels must match exactly; an unknown label gives no window.
  if (std::ranges::find(windows, label) == windows.end()) return std::nullopt;
  return ShellWindow(shared_from_this(), std::string(label));
}

ShellResult<ShellWindow> FakeShell::create_window(const NewWindowRequest& request) {
  // No check for duplicates: creating the same label twice lists it twice, and find_window
  // succeeds afterwards.
  windows.push_back(request.label);
  return ShellWindow(shared_from_this(), request.label);
}

// Fails even for a listed window, so any command that reloads, moves or shows a window sees an
// error here.
ShellResult<void> FakeShell::reload(std::string_view label) {
  return std::unexpected(no_window(label));
}
ShellResult<void> FakeShell::destroy(std::string_view label) {
  return std::unexpected(no_window(label));
}
ShellResult<void> FakeShell::set_position(std::string_view label, PhysicalPosition) {
  return std::unexpected(no_window(label));
}
ShellResult<void> FakeShell::show(std::string_view label) {
  return std::unexpected(no_window(label));
}
ShellResult<void> FakeShell::focus(std::string_view label) {
  return std::unexpected(no_window(label));
}
ShellResult<bool> FakeShell::is_always_on_top(std::string_view label) {
  return std::unexpected(no_window(label));
}
ShellResult<void> FakeShell::set_always_on_top(std::string_view label, bool) {
  return std::unexpected(no_window(label));
}
ShellResult<std::vector<MonitorInfo>> FakeShell::monitors() {
  // No monitors succeeds with an empty list, and monitor_of succeeds with no monitor, rather than
  // failing.
  return std::vector<MonitorInfo>{};
}
ShellResult<std::optional<MonitorInfo>> FakeShell::monitor_of(std::string_view) {
  return std::optional<MonitorInfo>{};
}

ShellResult<std::filesystem::path> FakeShell::app_data_dir() {
  // With data_dir unset, commands see an "unknown path" error.
  if (!data_dir) return std::unexpected(std::string("unknown path"));
  return *data_dir;
}

ShellResult<void> FakeShell::restart() {
  return std::unexpected(std::string("fake shell: no restart"));
}

void Recorder::deliver(CommandAnswer answer) {
  std::lock_guard lock(m_mutex);
  m_answers.push_back(std::move(answer));
  // Wakes wait_for_answer, which is checking for a first answer.
  m_changed.notify_all();
}

void Recorder::released_unanswered() {
  std::lock_guard lock(m_mutex);
  ++m_unanswered;
  // Also notifies, but wait_for_answer's condition looks only at answers, so a release without an
  // answer leaves it waiting until the timeout.
  m_changed.notify_all();
}

bool Recorder::deliver(std::uint64_t channel_id, std::uint64_t sequence, std::string_view json_text,
                       HeldBytes) {
  std::lock_guard lock(m_mutex);
  // Returning false tells the channel the message was not taken; nothing is recorded, and the held
  // bytes are not used.
  if (refuse_messages) return false;
  m_messages.push_back({channel_id, sequence, std::string(json_text)});
  return true;
}

void Recorder::end(std::uint64_t channel_id) {
  std::lock_guard lock(m_mutex);
  m_ended.push_back(channel_id);
}

std::optional<CommandAnswer> Recorder::wait_for_answer() {
  std::unique_lock lock(m_mutex);
  // Generous: only a broken task would take this long; the test then fails instead of hanging.
  if (!m_changed.wait_for(lock, std::chrono::seconds(30), [&] { return !m_answers.empty(); }))
    return std::nullopt;
  // Returns a copy of the first answer and leaves it in place, so later calls return the same
  // answer at once.
  return m_answers.front();
}

std::vector<CommandAnswer> Recorder::answers() const {
  std::lock_guard lock(m_mutex);
  // Gives a copy, so tests can look at it without holding the lock while tasks keep delivering.
  return m_answers;
}

std::vector<ChannelMessage> Recorder::messages() const {
  std::lock_guard lock(m_mutex);
  return m_messages;
}

std::vector<std::uint64_t> Recorder::ended() const {
  std::lock_guard lock(m_mutex);
  return m_ended;
}

int Recorder::unanswered() const {
  std::lock_guard lock(m_mutex);
  return m_unanswered;
}

std::optional<ShellWindow> FakePage::window() {
  // Lets a test act as if the window now holds another page, so the caller's page has no window.
  if (window_holds_other_page) return std::nullopt;
  return ShellWindow(m_shell, m_label);
}

CommandCall FakeBridge::call(std::string name, CommandPayload payload) {
  // Each call makes a new application handle over the same shell and state, and sends its answer
  // to the shared recorder.
  return CommandCall{std::move(name), std::move(payload), page, app(), ReplyHandle(recorder)};
}

} // namespace quorath::testing
