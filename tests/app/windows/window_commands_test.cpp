/*
 * Tests the window commands against RecordingShell, an in-memory WindowShell. The commands open
 * and close a chat window for the calling window and make numbered new windows. RecordingShell
 * keeps windows as records, logs the name and thread of each operation, and fails any operation
 * named in `failing` with "<name> failed". The fixture gives the shell one monitor and a shown
 * `main` window, registers the configured window definitions in ManagedState, and joins shell and
 * state in an ApplicationHandle. LoopShell instead queues work handed to the event loop until the
 * test runs it. This lets the last test check that each command is a single hand-off and that
 * every window operation runs on the loop's thread.
 */
#include "app/windows/window_commands.hpp"

#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include <gtest/gtest.h>

#include "app/windows/window_handlers.hpp"
#include "app/windows/window_requests.hpp"
#include "platform/runtime/runtime.hpp"

namespace quorath {
namespace {

// A window shell that keeps windows as records and fails the operations it is told to.
class RecordingShell : public WindowShell {
 public:
  // One window: the request it was created from, whether it is shown and on top, how often it was
  // reloaded and focused, and where it was last placed.
  struct Window {
    NewWindowRequest request;
    bool visible = false;
    bool on_top = false;
    int reloads = 0;
    int focused = 0;
    std::optional<PhysicalPosition> position;
  };

  // The transparent comparator lets `contains` and `find` take a string_view label without
  // building a string.
  std::map<std::string, Window, std::less<>> windows;
  std::set<std::string, std::less<>> failing;
  std::vector<MonitorInfo> monitor_list;
  std::optional<MonitorInfo> holding_monitor;
  // Names of the operations that went through `fail`, in order. find_window is not logged here, so
  // a test that clears this list sees only the shell calls that can fail.
  std::vector<std::string> calls;
  std::vector<std::thread::id> threads; // where each operation ran

  // Records the thread but never fails. The returned ShellWindow holds shared_from_this, so the
  // shell must already be owned by a shared_ptr.
  std::optional<ShellWindow> find_window(std::string_view label) override {
    threads.push_back(std::this_thread::get_id());
    if (!windows.contains(label)) return std::nullopt;
    return ShellWindow(shared_from_this(), std::string(label));
  }
  ShellResult<ShellWindow> create_window(const NewWindowRequest& request) override {
    if (auto error = fail("create")) return std::unexpected(*error);
    // A new record starts shown and on top exactly as the request asks; a chat request arrives
    // hidden and is shown later.
    windows[request.label] = Window{request, request.visible, request.always_on_top, 0, 0, std::nullopt};
    return ShellWindow(shared_from_this(), request.label);
  }
  ShellResult<void> reload(std::string_view label) override {
    return touch("reload", label, [](Window& w) { ++w.reloads; });
  }
  ShellResult<void> destroy(std::string_view label) override {
    // The failure check comes before the erase, so a failing destroy leaves the window in place.
    if (auto error = fail("destroy")) return std::unexpected(*error);
    windows.erase(windows.find(label));
    return {};
  }
  ShellResult<void> set_position(std::string_view label, PhysicalPosition position) override {
    return touch("set_position", label, [&](Window& w) { w.position = position; });
  }
  ShellResult<void> show(std::string_view label) override {
    return touch("show", label, [](Window& w) { w.visible = true; });
  }
  ShellResult<void> focus(std::string_view label) override {
    return touch("focus", label, [](Window& w) { ++w.focused; });
  }
  ShellResult<bool> is_always_on_top(std::string_view label) override {
    if (auto error = fail("is_always_on_top")) return std::unexpected(*error);
    // `at` throws for a label the shell does not hold.
    return windows.at(std::string(label)).on_top;
  }
  ShellResult<void> set_always_on_top(std::string_view label, bool on_top) override {
    return touch("set_always_on_top", label, [&](Window& w) { w.on_top = on_top; });
  }
  ShellResult<std::vector<MonitorInfo>> monitors() override {
    if (auto error = fail("monitors")) return std::unexpected(*error);
    return monitor_list;
  }
  ShellResult<std::optional<MonitorInfo>> monitor_of(std::string_view) override {
    if (auto error = fail("monitor_of")) return std::unexpected(*error);
    return holding_monitor;
  }
  ShellResult<std::filesystem::path> app_data_dir() override { return std::filesystem::path("/tmp"); }
  ShellResult<void> restart() override { return std::unexpected(std::string("no restart")); }

 private:
  // Name and thread are logged before the failure check, so failed operations still appear in
  // `calls` and `threads`.
  std::optional<std::string> fail(const std::string& operation) {
    calls.push_back(operation);
    threads.push_back(std::this_thread::get_id());
    if (failing.contains(operation)) return operation + " failed";
    return std::nullopt;
  }
  // Shared body for the operations that change one record. A failing operation returns before
  // `change` runs and leaves the record as it was.
  template <typename Change>
  ShellResult<void> touch(const std::string& operation, std::string_view label, Change change) {
    if (auto error = fail(operation)) return std::unexpected(*error);
    change(windows.at(std::string(label)));
    return {};
  }
};

// Turns success into a fixed text so that a success and an error message can be compared in one
// expectation.
std::string error_of(const ShellResult<void>& result) {
  return result ? std::string("(success)") : result.error();
}

// A 1920 x 1080 screen whose work area leaves out a 25-pixel band at the top; the scale factor
// keeps its default.
MonitorInfo laptop() {
  MonitorInfo info;
  info.name = "laptop";
  info.width = 1920;
  info.height = 1080;
  info.work_area = {0, 25, 1920, 1055};
  return info;
}

// A shown main window labelled `label` in the shell.
void add_main_window(RecordingShell& shell, const std::string& label) {
  NewWindowRequest request;
  request.label = label;
  // The window is stored shown and not on top, with zero reloads and focuses and no position.
  shell.windows[label] = {request, true, false, 0, 0, std::nullopt};
}

// The configured `main` window, as the start-up registers it.
WindowDefinitions configured_windows() {
  return WindowDefinitions{{main_window_spec()}};
}

class WindowCommandsTest : public ::testing::Test {
 protected:
  // The monitor and the `main` window exist before the definitions are registered. Every test then
  // starts with a caller and a place to put its chat.
  void SetUp() override {
    shell->monitor_list = {laptop()};
    add_main_window(*shell, "main");
    state->manage(configured_windows());
  }

  std::shared_ptr<RecordingShell> shell = std::make_shared<RecordingShell>();
  std::shared_ptr<ManagedState> state = std::make_shared<ManagedState>();
  ApplicationHandle app{shell, state};
  // Handle on the `main` window, used as the caller in these tests.
  ShellWindow main_window{shell, "main"};
};

TEST_F(WindowCommandsTest, OpensTheChatWindowPlacedShownAndGivesFocusBack) {
  // The chat window is made hidden, placed, shown, and then focus is handed back to the caller.
  ASSERT_TRUE(open_chat_window(app, main_window, {1800, 900, 100, 20}));
  const auto& chat = shell->windows.at("main-chat");
  EXPECT_EQ(chat.request.page, "chat.html");
  EXPECT_EQ(chat.request.title, "Chat");
  EXPECT_EQ(chat.request.parent_label, "main");
  EXPECT_FALSE(chat.request.decorations);
  EXPECT_FALSE(chat.request.visible);
  // The inner size keeps its floor, but the placement uses the requested 100 x 20.
  EXPECT_EQ(chat.request.inner_size, (LogicalSize{220, 80}));
  // Had the 220 x 80 floor been used for placement, x would have been clamped to 1920 - 220 =
  // 1700. At 100 x 20, 1800, 900 fits as asked.
  EXPECT_EQ(chat.position, (PhysicalPosition{1800, 900}));
  EXPECT_TRUE(chat.visible);
  EXPECT_FALSE(chat.on_top);
  EXPECT_EQ(shell->windows.at("main").focused, 1);
}

TEST_F(WindowCommandsTest, SecondOpenOnlyReloads) {
  ASSERT_TRUE(open_chat_window(app, main_window, {100, 50, 300, 200}));
  shell->windows.at("main-chat").position = PhysicalPosition{5, 6};
  shell->calls.clear();
  // With the chat window already there, the new bounds are ignored. The only logged call is the
  // reload, and the earlier position stays.
  ASSERT_TRUE(open_chat_window(app, main_window, {900, 900, 300, 200}));
  EXPECT_EQ(shell->calls, std::vector<std::string>{"reload"});
  EXPECT_EQ(shell->windows.at("main-chat").reloads, 1);
  EXPECT_EQ(shell->windows.at("main-chat").position, (PhysicalPosition{5, 6}));

  shell->failing = {"reload"};
  // The reload error is the command's answer.
  EXPECT_EQ(open_chat_window(app, main_window, {900, 900, 300, 200}).error(), "reload failed");
}

TEST_F(WindowCommandsTest, AlwaysOnTopCallerGetsAnAlwaysOnTopChatWindow) {
  // The caller's always-on-top flag is copied to its chat window; in the default case it stays
  // off.
  shell->windows.at("main").on_top = true;
  ASSERT_TRUE(open_chat_window(app, main_window, {100, 50, 300, 200}));
  EXPECT_TRUE(shell->windows.at("main-chat").on_top);
}

TEST_F(WindowCommandsTest, FailuresAnswerTheShellTextOrAreDropped) {
  struct Case {
    const char* failing;
    std::optional<std::string> error; // none: the command still succeeds
    bool chat_exists;
    bool chat_visible;
  };
  // Failures up to and including show end the command with the shell's text. They leave a created
  // window hidden, because show comes last of these steps. Failures in checking on-top and in
  // giving back focus are dropped, and the command still succeeds.
  const Case cases[] = {
      {"create", "create failed", false, false},
      {"monitors", "monitors failed", true, false},
      {"set_position", "set_position failed", true, false},
      {"show", "show failed", true, false},
      {"is_always_on_top", std::nullopt, true, true},
      {"focus", std::nullopt, true, true},
  };
  for (const Case& c : cases) {
    // Erasing by key tolerates a missing window, so every case creates the chat window anew.
    shell->windows.erase("main-chat");
    shell->failing = {c.failing};
    auto result = open_chat_window(app, main_window, {100, 50, 300, 200});
    EXPECT_EQ(error_of(result), c.error.value_or("(success)")) << c.failing;
    EXPECT_EQ(shell->windows.contains("main-chat"), c.chat_exists) << c.failing;
    if (c.chat_exists) {
      EXPECT_EQ(shell->windows.at("main-chat").visible, c.chat_visible) << c.failing;
    }
  }
}

TEST_F(WindowCommandsTest, OffScreenRequestFallsBackToTheCallersMonitor) {
  // Nothing overlaps and the shell cannot say which monitor holds the caller: unclamped.
  ASSERT_TRUE(open_chat_window(app, main_window, {-5000.5, 10, 300, 200}));
  // -5000.5 rounds away from zero to -5001, and y stays 10 because nothing clamps it.
  EXPECT_EQ(shell->windows.at("main-chat").position, (PhysicalPosition{-5001, 10}));

  shell->windows.erase("main-chat");
  shell->holding_monitor = laptop();
  ASSERT_TRUE(open_chat_window(app, main_window, {-5000.5, 10, 300, 200}));
  // With the caller's monitor known, the corner is clamped to the work area's top-left corner, 0,
  // 25.
  EXPECT_EQ(shell->windows.at("main-chat").position, (PhysicalPosition{0, 25}));

  shell->windows.erase("main-chat");
  shell->failing = {"monitor_of"};
  EXPECT_EQ(error_of(open_chat_window(app, main_window, {-5000.5, 10, 300, 200})), "monitor_of failed");
  // The fallback fails after creation, so the window exists but was never shown.
  EXPECT_FALSE(shell->windows.at("main-chat").visible);
}

TEST_F(WindowCommandsTest, CloseDestroysOnlyAnExistingChatWindow) {
  // Without a chat window, close succeeds without any logged shell call.
  ASSERT_TRUE(close_chat_window(app, main_window));
  EXPECT_TRUE(shell->calls.empty());
  ASSERT_TRUE(open_chat_window(app, main_window, {100, 50, 300, 200}));
  ASSERT_TRUE(close_chat_window(app, main_window));
  EXPECT_FALSE(shell->windows.contains("main-chat"));
  EXPECT_TRUE(shell->windows.contains("main"));

  ASSERT_TRUE(open_chat_window(app, main_window, {100, 50, 300, 200}));
  shell->failing = {"destroy"};
  EXPECT_EQ(error_of(close_chat_window(app, main_window)), "destroy failed");
}

TEST_F(WindowCommandsTest, NewWindowsAreNumberedAndKeepTheConfiguredHeight) {
  // The counter is process-wide, so numbers are compared relative to the first one taken here.
  const std::uint32_t first = next_window_number() + 1;
  ASSERT_TRUE(new_window(app, 300));
  ASSERT_TRUE(new_window(app, 1200));
  const auto& narrow = shell->windows.at("window-" + std::to_string(first));
  const auto& wide = shell->windows.at("window-" + std::to_string(first + 1));
  // A width of 300 is raised to the 480 floor, 1200 is kept, and the height is always the
  // configured 760.
  EXPECT_EQ(narrow.request.inner_size, (LogicalSize{480, 760}));
  EXPECT_EQ(wide.request.inner_size, (LogicalSize{1200, 760}));
  EXPECT_EQ(wide.request.page, "index.html");
  EXPECT_EQ(wide.request.min_inner_size, (LogicalSize{480, 320}));

  // A failed creation still uses up its number.
  shell->failing = {"create"};
  EXPECT_EQ(error_of(new_window(app, 500)), "create failed");
  shell->failing.clear();
  ASSERT_TRUE(new_window(app, 500));
  // The failed creation took first + 2, so the next success is first + 3.
  EXPECT_TRUE(shell->windows.contains("window-" + std::to_string(first + 3)));
}

TEST(NewWindowTest, WithoutConfiguredWindowsAnswersNoWindowConfig) {
  auto shell = std::make_shared<RecordingShell>();
  ApplicationHandle app{shell, std::make_shared<ManagedState>()};
  // Definitions registered with no windows are refused, and no window is created.
  app.state().manage(WindowDefinitions{});
  EXPECT_EQ(error_of(new_window(app, 800)), "no window config");
  EXPECT_TRUE(shell->windows.empty());
}

TEST(NewWindowTest, WithoutRegisteredDefinitionsUsesTheCompiledInWindow) {
  auto shell = std::make_shared<RecordingShell>();
  ApplicationHandle app{shell, std::make_shared<ManagedState>()};
  // Without any registered definitions, the compiled-in main window is used; its size matches the
  // configured one.
  ASSERT_TRUE(new_window(app, 100));
  ASSERT_EQ(shell->windows.size(), 1u);
  const NewWindowRequest& request = shell->windows.begin()->second.request;
  EXPECT_TRUE(request.label.starts_with("window-"));
  EXPECT_EQ(request.page, "index.html");
  EXPECT_EQ(request.inner_size, (LogicalSize{480, 760}));
  EXPECT_TRUE(request.transparent);
}

// An event loop that the test turns by hand: work handed to it waits until the test runs it.
class LoopShell final : public RecordingShell {
 public:
  // Accepts every piece of work but does not run it. It counts the hand-off and wakes waiters.
  bool run_on_event_loop(std::move_only_function<void()> work) override {
    std::lock_guard lock(m_mutex);
    m_queued.push_back(std::move(work));
    ++m_hand_offs;
    m_changed.notify_all();
    return true;
  }
  // The cap only turns a broken command into a failure instead of a hang.
  bool wait_for_hand_offs(int count) {
    std::unique_lock lock(m_mutex);
    // Gives up after 30 seconds and answers false if the count was not reached.
    return m_changed.wait_for(lock, std::chrono::seconds(30), [&] { return m_hand_offs >= count; });
  }
  int hand_offs() {
    std::lock_guard lock(m_mutex);
    return m_hand_offs;
  }
  // Runs what was handed over on this thread, as the event loop would.
  void turn() {
    std::deque<std::move_only_function<void()>> work;
    {
      std::lock_guard lock(m_mutex);
      work.swap(m_queued);
    }
    for (auto& item : work) item();
  }

 private:
  std::mutex m_mutex;
  std::condition_variable m_changed;
  std::deque<std::move_only_function<void()>> m_queued;
  int m_hand_offs = 0;
};

// Collects the answers of detached commands across threads; `wait_for` gives up after 30 seconds.
struct Answers {
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<CommandAnswer> list;

  bool wait_for(std::size_t count) {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, std::chrono::seconds(30), [&] { return list.size() >= count; });
  }
};

// Awaits the command, stores its answer under the lock and wakes the waiter.
asio::awaitable<void> answer_into(asio::awaitable<CommandAnswer> command, std::shared_ptr<Answers> answers) {
  CommandAnswer answer = co_await std::move(command);
  std::lock_guard lock(answers->mutex);
  answers->list.push_back(std::move(answer));
  answers->changed.notify_all();
}

// As many chat windows as the runtime has workers, and a further main window, each made in one
// hand-off to the event loop: while the loop has not run them, every worker is free, and every
// window operation then runs on the loop's thread.
TEST(WindowTaskTest, EachWindowTaskIsOneHandOffToTheEventLoopAndHoldsNoWorker) {
  auto shell = std::make_shared<LoopShell>();
  shell->monitor_list = {laptop()};
  ApplicationHandle app{shell, std::make_shared<ManagedState>()};
  app.state().manage(configured_windows());
  auto answers = std::make_shared<Answers>();
  // One chat command per worker, plus one new window, is more commands than there are workers. A
  // command that held a worker while waiting would leave the last one unable to start.
  const int workers = static_cast<int>(Runtime::instance().worker_count());
  for (int i = 0; i < workers; ++i) {
    const std::string label = "caller-" + std::to_string(i);
    add_main_window(*shell, label);
    spawn_detached(
        answer_into(open_chat_window_command(app, ShellWindow(shell, label), {1800, 900, 100, 20}), answers));
  }
  spawn_detached(answer_into(new_window_command(app, 300), answers));

  // Every command must have handed its work to the loop before the loop turns.
  ASSERT_TRUE(shell->wait_for_hand_offs(workers + 1));
  // No shell operation, not even find_window, may have run on a worker.
  EXPECT_TRUE(shell->threads.empty()) << "a window operation ran before the event loop turned";
  // A fresh coroutine still completes, so the pending commands hold no worker.
  EXPECT_EQ(block_on([]() -> asio::awaitable<int> { co_return 42; }()), 42);
  // Runs all queued work on the test thread, as the event loop would.
  shell->turn();
  ASSERT_TRUE(answers->wait_for(static_cast<std::size_t>(workers) + 1));
  EXPECT_EQ(answers->list, std::vector(static_cast<std::size_t>(workers) + 1, CommandAnswer::null()));
  // The count is unchanged after the turn, so the queued work handed off nothing more: each
  // command is exactly one hand-off.
  EXPECT_EQ(shell->hand_offs(), workers + 1);
  EXPECT_EQ(shell->threads, std::vector(shell->threads.size(), std::this_thread::get_id()));
  for (int i = 0; i < workers; ++i) {
    const auto& chat = shell->windows.at("caller-" + std::to_string(i) + "-chat");
    EXPECT_TRUE(chat.visible);
    EXPECT_EQ(chat.position, (PhysicalPosition{1800, 900}));
  }
  // The callers, their chat windows and the one new window: workers + workers + 1.
  EXPECT_EQ(shell->windows.size(), static_cast<std::size_t>(2 * workers + 1));
}

TEST(WindowRequestTest, ChatLabelsFollowTheCaller) {
  EXPECT_EQ(chat_label_of("main"), "main-chat");
  EXPECT_EQ(chat_label_of("window-1"), "window-1-chat");
  // The suffix is added to any label, including a chat window's own.
  EXPECT_EQ(chat_label_of("main-chat"), "main-chat-chat");
}

} // namespace
} // namespace quorath
