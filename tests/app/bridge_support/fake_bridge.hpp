#pragma once
// A window shell, page and reply sink that record what the bridge does, for tests of commands
// without a real window: the data folder is a given path, windows are a list of labels, and
// every answer and channel message is kept for inspection.
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/bridge/command_call.hpp"
#include "platform/bridge/window_shell.hpp"

namespace quorath {

// How test failures show an answer: its kind and its text or byte count.
void PrintTo(const CommandAnswer& answer, std::ostream* out);

} // namespace quorath

namespace quorath::testing {

class FakeShell final : public WindowShell {
 public:
  std::optional<std::filesystem::path> data_dir; // none: "unknown path"
  std::vector<std::string> windows{"main"};

  std::optional<ShellWindow> find_window(std::string_view label) override;
  ShellResult<ShellWindow> create_window(const NewWindowRequest& request) override;
  ShellResult<void> reload(std::string_view label) override;
  ShellResult<void> destroy(std::string_view label) override;
  ShellResult<void> set_position(std::string_view label, PhysicalPosition position) override;
  ShellResult<void> show(std::string_view label) override;
  ShellResult<void> focus(std::string_view label) override;
  ShellResult<bool> is_always_on_top(std::string_view label) override;
  ShellResult<void> set_always_on_top(std::string_view label, bool on_top) override;
  ShellResult<std::vector<MonitorInfo>> monitors() override;
  ShellResult<std::optional<MonitorInfo>> monitor_of(std::string_view label) override;
  ShellResult<std::filesystem::path> app_data_dir() override;
  ShellResult<void> restart() override;
};

struct ChannelMessage {
  std::uint64_t channel;
  std::uint64_t sequence;
  std::string text;
};

// Records answers and channel traffic; wait_for_answer blocks until a task has answered.
class Recorder final : public ReplySink, public ChannelSink {
 public:
  void deliver(CommandAnswer answer) override;
  void released_unanswered() override;
  bool deliver(std::uint64_t channel_id, std::uint64_t sequence, std::string_view json_text,
               HeldBytes unread) override;
  void end(std::uint64_t channel_id) override;

  std::optional<CommandAnswer> wait_for_answer();
  std::vector<CommandAnswer> answers() const;
  std::vector<ChannelMessage> messages() const;
  std::vector<std::uint64_t> ended() const;
  int unanswered() const;

  bool refuse_messages{false};

 private:
  mutable std::mutex m_mutex;
  std::condition_variable m_changed;
  std::vector<CommandAnswer> m_answers;
  std::vector<ChannelMessage> m_messages;
  std::vector<std::uint64_t> m_ended;
  int m_unanswered{0};
};

class FakePage final : public CallerPage {
 public:
  FakePage(std::shared_ptr<FakeShell> shell, std::shared_ptr<Recorder> recorder)
      : m_shell(std::move(shell)), m_recorder(std::move(recorder)) {}
  bool window_holds_other_page{false};

  const std::string& label() const override { return m_label; }
  std::optional<ShellWindow> window() override;
  UiEventChannel channel(std::uint64_t id) override { return UiEventChannel(id, m_recorder); }

 private:
  std::shared_ptr<FakeShell> m_shell;
  std::shared_ptr<Recorder> m_recorder;
  std::string m_label{"main"};
};

// Everything one test needs to make calls: shell, state, page and recorder.
struct FakeBridge {
  std::shared_ptr<FakeShell> shell{std::make_shared<FakeShell>()};
  std::shared_ptr<ManagedState> state{std::make_shared<ManagedState>()};
  std::shared_ptr<Recorder> recorder{std::make_shared<Recorder>()};
  std::shared_ptr<FakePage> page{std::make_shared<FakePage>(shell, recorder)};

  CommandCall call(std::string name, CommandPayload payload = JsonValue::object());
  ApplicationHandle app() const { return ApplicationHandle(shell, state); }
};

} // namespace quorath::testing
